/*
 * Gives the message texts as constants, some complete and others with printf-style placeholders
 * that the caller fills. Arguments must match the placeholders in number, order and type, so
 * changing a placeholder means changing the calls that format the text. Being inline, each
 * constant is one object shared by all units that include the header. Some texts are full
 * sentences, others only phrases meant to stand inside a longer message, which shows in their
 * small first letter and missing full stop.
 */
#pragma once
// Messages of the binary Excel readers and writers.

namespace celvane {

inline constexpr const char* rsIncorrectFileHeader = "Incorrect file header.";
// Takes the record as text and then the position as a decimal number.
inline constexpr const char* rsRecordStructureError = "File structure error in %s record, position %d.";
inline constexpr const char* rsHyperlinkKindNotRead =
    "The hyperlink of %s uses a kind of link that is not read.";
inline constexpr const char* rsHyperlinkNoTarget =
    "The hyperlink of cell %s has no target and was not written.";
inline constexpr const char* rsHyperlinkTooLong =
    "The hyperlink of cell %s is too long for this file format and was not written.";
// The second number is the last valid index and not the count: a table of 100 strings needs 99
// here.
inline constexpr const char* rsSSTIndexOutOfRange = "Index %d in SST out of range (0-%d).";
// The placeholder stands in brackets within the sentence, so it takes a short reason without a
// full stop.
inline constexpr const char* rsDocPropertiesDamaged =
    "The document properties of the file are damaged (%s); only those before the damage are read.";
// The text names the kind of record and the number its index, so that it reads like "the font 12".
inline constexpr const char* rsUndefinedRecordIndex =
    "The file refers to the %s %d, which it does not define; the default is used instead.";
// The original name comes first and the replacement second; swapped arguments would still format
// but tell the opposite.
inline constexpr const char* rsSheetNameReplaced =
    "This file format cannot hold the sheet name \"%s\"; the sheet is saved as \"%s\".";
// This text and the two others starting with "Password removed" differ only in the reason in
// brackets.
inline constexpr const char* rsPasswordRemovedHashing =
    "Password removed (Hashing algorithm not compatible with Excel)";
inline constexpr const char* rsPasswordRemovedNotValid = "Password removed (Not valid).";
// The placeholder ends the sentence and can take several sheet names joined into one text.
inline constexpr const char* rsBIFF2OneWorksheet =
    "An Excel 2.1 file holds one worksheet; these were not written: %s.";
// The limit of 64 is part of the text and not a placeholder, so it does not follow a change made
// elsewhere.
inline constexpr const char* rsBIFF2NumFormatLimit =
    "Excel 2.1 files hold 64 number formats; cells with a later format show the general one.";
inline constexpr const char* rsPasswordRemovedNotMatching =
    "Password removed (BIFF2 requires matching workbook and worksheet passwords)";
// Names no cell, so one message can speak for many formulas; rsFormulaReadAborted names a single
// one.
inline constexpr const char* rsFormulaKeptAsValue =
    "Formulas that could not be read keep the values stored in the file";
// Sheet and cell are separate arguments joined by the exclamation mark, as in "Sheet1!B3".
inline constexpr const char* rsFormulaReadAborted = "The formula in cell %s!%s could not be read.";

// The compound file that holds an Excel 97-2003 workbook.
inline constexpr const char* rsOLEDamaged = "Damaged %s: %s";
inline constexpr const char* rsOLEVersionNotSupported = "OLE file version %d not supported.";
inline constexpr const char* rsOLESectorShiftNotSupported = "OLE file sector shift %d not supported.";
inline constexpr const char* rsOLEMiniSectorShiftNotSupported =
    "OLE file mini sector shift %d not supported.";
inline constexpr const char* rsOLEMiniStreamCutoffNotSupported =
    "OLE file mini stream cutoff %d not supported.";
inline constexpr const char* rsOLEFileTooLarge = "OLE file too large";
// This text is for reading from a stream opened for writing; the next one is for the reverse case.
inline constexpr const char* rsOLEStreamWriteOnly = "Stream can not be read, open for write only";
inline constexpr const char* rsOLEStreamReadOnly = "Stream can not be written, open for read only";
inline constexpr const char* rsOLEStreamTooLarge = "OLE stream too large";
inline constexpr const char* rsOLEInvalidSeekMode = "Invalid Seek mode";
inline constexpr const char* rsOLESeekBeforeStart = "Trying to move to before beginning of stream.";
inline constexpr const char* rsOLEMiniFATDamaged = "MiniFAT internal structure damaged";
inline constexpr const char* rsOLEUnableToOpen = "Unable to open %s";
// Takes the name and then the cause, while rsOLEUnableToOpen has room for the name only.
inline constexpr const char* rsOLEUnableToOpenBecause = "Unable to open %s: %s";
inline constexpr const char* rsOLENotPossible = "Not implemented or not possible to be done.";
// The number is the index of the directory entry that was asked for.
inline constexpr const char* rsOLEDirectoryEntryBeyond =
    "Damaged directory: entry %d lies beyond the directory";
// The entries of a compound file's directory link to each other as a tree; a link back to an
// earlier entry would keep a walk through it from ending.
inline constexpr const char* rsOLEDirectoryLoops = "Damaged directory: its tree loops";

// The records of the workbook stream.
inline constexpr const char* rsBOFNotFound = "BOF record not found.";
inline constexpr const char* rsXLSEncrypted =
    "The workbook is protected by a password (encrypted); encrypted .xls files cannot be read.";
inline constexpr const char* rsUnknownDateMode = "Error reading file. Got unknown date mode number %d.";
inline constexpr const char* rsBIFF2Encrypted =
    "The workbook is protected by a password (encrypted); encrypted Excel 2.1 files cannot be read.";
inline constexpr const char* rsSheetToWriteNotFound = "Worksheet not found.";
inline constexpr const char* rsTextNotUTF8 = "Expected UTF8 text, but probably ANSI text found in cell %s.";
inline constexpr const char* rsExternDataCollectedTwice =
    "[TsSpreadBIFF8Writer.CollectExternData] Can be entered only once.";
inline constexpr const char* rsCompoundFileDamaged = "The compound file of the workbook is damaged: %s";
// Modern spreadsheet packages are ZIP files, so this tells the user what the file is instead of
// calling it damaged.
inline constexpr const char* rsZipNotExcel97 =
    "The file is no Excel 97-2003 workbook but a ZIP package, as .xlsx and .ods files are.";
// The name of the stream is an argument, so the text serves whichever stream was looked for.
inline constexpr const char* rsNoWorkbookStream =
    "The file is no Excel workbook: its compound file holds no \"%s\" stream.";
inline constexpr const char* rsStreamEndsInRecordHeader =
    "The workbook stream ends inside a record header at position %d.";
// The record id comes before the position. The format %.4x pads it to four hexadecimal digits, so
// 0x85 at 1200 reads "record $0085 at position 1200".
inline constexpr const char* rsStreamEndsInRecord =
    "The workbook stream ends inside record $%.4x at position %d.";
inline constexpr const char* rsRecordTooShort = "Record $%.4x at position %d is too short.";
inline constexpr const char* rsFontNameMissing = "Font name not specified.";
inline constexpr const char* rsFontSizeMissing = "Font size not specified.";

// Token formulas that cannot be written.
inline constexpr const char* rsRPNSheetsNotFound =
    "[TsSpreadBIFFWriter.WriteRPNTokenArray] Worksheet(s) not found.";
// This and the next text are whole sentences; the two "Problem" texts below say the same as bare
// phrases to be put into another message.
inline constexpr const char* rs3DRangesNotSupported = "3D cell address ranges are not supported.";
inline constexpr const char* rs3DCellsNotSupported = "3D cell addresses are not supported.";
// What a formula saved as its value holds that the format cannot.
inline constexpr const char* rs3DRangesProblem = "3D cell address ranges";
inline constexpr const char* rs3DCellsProblem = "3D cell addresses";
// Like its neighbours this is a fragment without a full stop, naming what keeps the formula from
// being written.
inline constexpr const char* rsRPNElementWithoutToken = "an element without a token";
inline constexpr const char* rsRPNFormulaTooLong = "the formula is too long";

// Reading and writing the workbook stream.
inline constexpr const char* rsContinueExpected =
    "[TsSpreadBIFF8Reader.ReadWideString] CONTINUE record expected, but not found.";
inline constexpr const char* rsContinueNotFound =
    "[TsSpreadBIFF8Reader.ReadWideString] Expected CONTINUE record not found.";
// The argument is the limit that was applied, not the length of the text.
inline constexpr const char* rsTruncated =
    "Text value exceeds the %d character limit and has been truncated.";
inline constexpr const char* rsReadingOLEFailed =
    "[TsSpreadBIFFReader.InternalReadFromStream] Reading of OLE document failed";
// The adjacent literals are joined into one, so the spaces at their ends are needed. The number of
// colors in the workbook comes first and the limit of the format second.
inline constexpr const char* rsTooManyPaletteColors =
    "This workbook contains more colors (%d) than supported by the file format (%d). The additional colors "
    "are "
    "replaced by the best-matching palette colors.";
// Only the rejected code page is an argument; the replacement cp1252 is fixed in the text and has
// to agree with the one really used.
inline constexpr const char* rsCodePageNotSupported =
    "Code page \"%s\" is not supported. Using \"cp1252\" (Latin 1) instead.";

// Why formulas are read or saved as their values.
inline constexpr const char* rsRefersToOtherFiles = "they refer to other files";
inline constexpr const char* rsUnknownFunction = "they call functions this program does not know";
inline constexpr const char* rsNameNoRange = "they use names that stand for no cell range";
// A noun phrase, unlike the clauses before it, so it does not fit the same sentence.
inline constexpr const char* rsRPNReferencesBeyond =
    "references beyond the last row or column its tokens can name";

}  // namespace celvane
