#pragma once
// Messages of printing, the PDF export, the page setup and the conversion from the command line.

namespace celvane {

// The command line.
inline constexpr const char* rsCommandLineHelp =
    "Usage: celvane [WORKBOOK [SHEET-INDEX]]\n"
    "       celvane --convert-to FORMAT[:OPTIONS] [--outdir DIR] [--password P] FILE...\n"
    "\n"
    "Without options the window opens, with WORKBOOK when one is named.\n"
    "\n"
    "  --convert-to FORMAT  convert each FILE without a window; FORMAT is one of\n"
    "                       xlsx, ods, xls, xml, csv, html, slk, wiki, pdf\n"
    "                       csv:SEP[:SHEET]  separate fields by SEP (one character,\n"
    "                       tab or space) and write SHEET (its number from 1 or its name)\n"
    "  --outdir DIR         write the converted files into DIR (default: the current folder)\n"
    "  --password P         the password of encrypted xlsx files; - reads it from standard\n"
    "                       input (other users of the machine can see a command line)\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "  --                   what follows are file names, even when they start with -\n";
inline constexpr const char* rsCommandLineVersion = "celvane (Quorvel Celvane) %s";
inline constexpr const char* rsUnknownOption = "Unknown option \"%s\"; \"celvane --help\" lists the options.";
inline constexpr const char* rsOptionNeedsValue = "The option \"%s\" needs a value.";
inline constexpr const char* rsOptionNeedsConversion = "The option \"%s\" is only used with --convert-to.";
inline constexpr const char* rsNoFilesToConvert = "--convert-to needs the files to convert.";
inline constexpr const char* rsUnknownTargetFormat =
    "\"%s\" is no format the program writes; it writes xlsx, ods, xls, xml, csv, html, slk, wiki and pdf.";
inline constexpr const char* rsFormatTakesNoOptions = "The format \"%s\" takes no options.";
inline constexpr const char* rsBadCSVOptions =
    "The CSV options \"%s\" are not a separator (one character, tab or space) and a sheet.";
inline constexpr const char* rsConvertedFile = "convert %s -> %s";
inline constexpr const char* rsNotConverted = "%s: not converted: %s";
inline constexpr const char* rsConvertLogLine = "%s: %s";
inline constexpr const char* rsTargetIsInput = "the converted file would replace the file itself";
inline constexpr const char* rsNoSuchSheet = "it has no sheet \"%s\"";
inline constexpr const char* rsOutDirMissing = "The folder \"%s\" does not exist.";
inline constexpr const char* rsPasswordPromptText = "Password: ";

}  // namespace celvane
