/*
 * Keeps the wording of these messages in one place, as inline constants that all including sources
 * share. Many of the texts are patterns: the caller fills each %s in the order it stands, while
 * the paper size uses the numbered places of QString::arg. The number and order of the places must
 * therefore match the code that fills them. Some texts are whole sentences and others are
 * fragments meant to stand inside a longer line, which shows in their capitals and full stops.
 */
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
// The one place takes the version; the help text above has no places at all.
inline constexpr const char* rsCommandLineVersion = "celvane (Quorvel Celvane) %s";
// The command quoted here must stay an option that the help text lists.
inline constexpr const char* rsUnknownOption = "Unknown option \"%s\"; \"celvane --help\" lists the options.";
inline constexpr const char* rsOptionNeedsValue = "The option \"%s\" needs a value.";
inline constexpr const char* rsOptionNeedsConversion = "The option \"%s\" is only used with --convert-to.";
inline constexpr const char* rsNoFilesToConvert = "--convert-to needs the files to convert.";
// The formats are the nine of the help text, in the same order; a format added to one list belongs
// in the other too.
inline constexpr const char* rsUnknownTargetFormat =
    "\"%s\" is no format the program writes; it writes xlsx, ods, xls, xml, csv, html, slk, wiki and pdf.";
inline constexpr const char* rsFormatTakesNoOptions = "The format \"%s\" takes no options.";
inline constexpr const char* rsBadCSVOptions =
    "The CSV options \"%s\" are not a separator (one character, tab or space) and a sheet.";
inline constexpr const char* rsConvertedFile = "convert %s -> %s";
// The first place takes the file, the second the reason. With rsNoSuchSheet as the reason it
// reads: a.ods: not converted: it has no sheet "Data".
inline constexpr const char* rsNotConverted = "%s: not converted: %s";
inline constexpr const char* rsConvertLogLine = "%s: %s";
// A reason to follow a colon, hence the small first letter and no full stop; rsNoSuchSheet is
// worded the same way.
inline constexpr const char* rsTargetIsInput = "the converted file would replace the file itself";
inline constexpr const char* rsNoSuchSheet = "it has no sheet \"%s\"";
inline constexpr const char* rsOutDirMissing = "The folder \"%s\" does not exist.";
// The space at the end keeps the cursor apart from the colon.
inline constexpr const char* rsPasswordPromptText = "Password: ";

// Printing and the PDF file.
inline constexpr const char* rsNothingToPrint = "There is nothing to print: the pages chosen hold no cells.";
inline constexpr const char* rsPrintingPages = "Printing pages";
inline constexpr const char* rsPrinterNotStarted = "The printer could not be started.";
inline constexpr const char* rsPrintingCancelled = "Printing cancelled.";
inline constexpr const char* rsExportingPdf = "Writing the PDF file";
inline constexpr const char* rsPdfExported = "Document exported successfully to: %s";
inline constexpr const char* rsPdfExportCancelled = "The PDF file was not written: cancelled.";
// Qt's file dialog syntax: the pattern in the brackets selects the files, so the brackets must
// stay when the words change.
inline constexpr const char* rsPdfFilter = "PDF files (*.pdf)";

// The page setup.
inline constexpr const char* rsNoPrintArea = "\"%s\" is no print area: give ranges such as A1:D20;F1:G9.";
inline constexpr const char* rsNoRepeatedRows = "\"%s\" are no rows to repeat: give rows such as 1:2.";
inline constexpr const char* rsNoRepeatedCols = "\"%s\" are no columns to repeat: give columns such as A:B.";
// Numbered places for QString::arg, not %s: 210 and 297 give "210 x 297 mm".
inline constexpr const char* rsCustomPaper = "%1 x %2 mm";

}  // namespace celvane
