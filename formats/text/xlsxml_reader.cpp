/*
 * Loads a SpreadsheetML workbook in one forward pass over its text. The file and stream entry
 * points hand raw bytes to ReadText, which turns them into UTF-8 for ReadDocument. There a scanner
 * walks the children of the root; small parts are cut out, parsed into a short-lived DOM and given
 * to a method, while worksheets are read from the scanner itself. Styles have to be in place
 * before cells are read, and pending names, formulas, conditional formats and workbook settings
 * wait until the sheets exist. Waiting parts are kept as offsets, so the text must outlive the
 * run.
 */
#include <algorithm>

#include "formats/text/textstrings.h"
#include "formats/text/xlsxml.h"
#include "model/dozUtils.h"
#include "model/excel/xlscommon.h"
#include "model/strings/dozstrings_values.h"
#include "runtime/DateTimeISO.h"
#include "runtime/FloatText.h"
#include "runtime/MappedFile.h"
#include "runtime/StrUtils.h"
#include "runtime/TextEncoding.h"
#include "runtime/Utf8.h"

namespace celvane {

namespace {

// Stays at -1 until RegisterExcelXMLFormat has run.
TsSpreadFormatID GExcelXMLFormatID = -1;

// The encoding named in the XML declaration, empty when there is none.
std::string DeclaredEncoding(std::string_view AText) {
  if (!AText.starts_with("<?xml")) return {};
  // Without a closing "?>" find gives npos, and the whole text is taken as the declaration.
  const std::string_view decl = AText.substr(0, AText.find("?>"));
  const size_t at = decl.find("encoding");
  if (at == std::string_view::npos) return {};
  // Either kind of quote may open the value, and the same kind has to close it:
  // encoding="windows-1252" gives windows-1252. A missing quote counts as no declared encoding.
  size_t i = decl.find_first_of("\"'", at);
  if (i == std::string_view::npos) return {};
  const size_t close = decl.find(decl[i], i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(decl.substr(i + 1, close - i - 1));
}

// The document as UTF-8: a byte-order mark is passed over, UTF-16 and a
// declared encoding other than UTF-8 are converted into AConverted.
std::string_view ToUTF8(std::string_view AText, std::string& AConverted) {
  std::string from;
  size_t skip = 0;
  if (AText.starts_with("\xEF\xBB\xBF")) {
    return AText.substr(3);
  } else if (AText.starts_with("\xFF\xFE")) {
    from = "ucs2le";
    skip = 2;
  } else if (AText.starts_with("\xFE\xFF")) {
    from = "ucs2be";
    // Without a byte-order mark, the zero byte beside the opening "<" still tells UTF-16 and its
    // byte order: 3C 00 is little-endian, 00 3C is big-endian.
    skip = 2;
  } else if (AText.size() >= 2 && AText[0] == '<' && AText[1] == '\0') {
    from = "ucs2le";
  } else if (AText.size() >= 2 && AText[0] == '\0' && AText[1] == '<') {
    from = "ucs2be";
  } else {
    // The declaration is asked last, because its letters can be matched only where an ASCII letter
    // takes one byte.
    const std::string declared = DeclaredEncoding(AText);
    if (declared.empty() || IsUTF8EncodingName(declared)) return AText;
    from = declared;
  }
  try {
    TsTextConverter(from, "utf8").Convert(AText.substr(skip), AConverted);
  } catch (const EConvertError&) {
    throw ERoDadovediradReader(Format(rsXMLUnknownEncoding, from));
  }
  std::string_view result = AConverted;
  // A mark that comes through the conversion would otherwise stand before the first tag.
  if (result.starts_with("\xEF\xBB\xBF")) result.remove_prefix(3);
  return result;
}

}  // namespace

TsSpreadExcelXMLReader::TsSpreadExcelXMLReader(TsWorkbook* AWorkbook) : TsSpreadXMLReader(AWorkbook) {
  FCellFormatList = std::make_unique<TsCellFormatList>(true);
  // A copy of the default settings with a fixed point, so that "0.75" reads the same under
  // settings that use a comma.
  FPointSeparatorSettings = DefaultFormatSettings();
  FPointSeparatorSettings.DecimalSeparator = '.';
  // The sheet names of Excel, which writes the format: 31 characters at most.
  FLimitations.MaxSheetNameLength = 31;
}

TsSpreadExcelXMLReader::~TsSpreadExcelXMLReader() = default;

bool TsSpreadExcelXMLReader::CheckFileFormat(TStream& AStream) {
  // Only these 4096 bytes are searched, so the namespace or the progid has to stand within them.
  std::string head = ReadStreamHead(AStream, 4096);
  // UTF-16 text is searched for its ASCII letters.
  if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
    head.erase(std::remove(head.begin(), head.end(), '\0'), head.end());
  const std::string_view text = SkipTextLead(head);
  return text.starts_with('<') &&
         (head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string::npos ||
          head.find("progid=\"Excel.Sheet\"") != std::string::npos);
}

void TsSpreadExcelXMLReader::AddBuiltinNumFormats() {
  // Custom formats start at this index; the built-in ones are added up to the index before it, so
  // the two groups do not overlap.
  FFirstCustomNumFormatID = FirstCustomBiffFormatIndex;
  AddBuiltinBiffFormats(FNumFormatList, FWorkbook->FormatSettings(), FFirstCustomNumFormatID - 1);
}

void TsSpreadExcelXMLReader::ReadFromFile(const std::string& AFileName, const std::string&, TsStreamParams) {
  // The mapping has to stay open until ReadText returns, since the text may be parsed in place.
  const TMappedFile file(AFileName);
  ReadText(file.Text());
}

void TsSpreadExcelXMLReader::ReadFromStream(TStream& AStream, const std::string&, TsStreamParams) {
  // A document in memory is read where it is.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&AStream)) {
    // The clamp keeps the length from going negative: a position past the end gives an empty text,
    // one below 0 gives the whole stream.
    const int64_t pos = std::clamp<int64_t>(memory->Position(), 0, memory->Size());
    ReadText(std::string_view(reinterpret_cast<const char*>(memory->Memory()) + pos,
                              static_cast<size_t>(memory->Size() - pos)));
    return;
  }
  const std::string raw = ReadStreamRest(AStream);
  ReadText(raw);
}

void TsSpreadExcelXMLReader::ReadText(std::string_view AText) {
  // Owns the text that ToUTF8 may have to make, and so is declared here, where it lives until
  // ReadDocument is through.
  std::string converted;
  const std::string_view text = ToUTF8(AText, converted);
  ReadDocument(text);
}

void TsSpreadExcelXMLReader::ReadDocument(std::string_view AText) {
  FText = AText;
  TsXMLScanner scanner(AText);
  while (scanner.Next() != xtStartTag) {
  }
  if (!IsExcelXMLElement(scanner.Name(), "Workbook"))
    throw ERoDadovediradReader(Format(rsXMLNoWorkbookRoot, std::string(scanner.Name())));

  std::unique_ptr<TXMLDocument> doc;
  // Hands the element at the scanner to a method: notes where its start tag begins, skips to its
  // end and parses just that slice. The tree is dropped right after the call, so a method called
  // this way must not keep a node.
  const auto readPart = [&](auto AReader) {
    const size_t start = scanner.TokenStart();
    scanner.SkipElement();
    ReadXMLFragment(doc, AText.substr(start, scanner.TokenEnd() - start));
    (this->*AReader)(doc->first_child());
    doc.reset();
  };
  // Each of these flags lets in the first element of its kind; a repeat falls to the last branch
  // and is skipped. Names has no flag, so several such elements are all read.
  bool docProps = false;
  bool customProps = false;
  bool styles = false;
  size_t workbookStart = std::string_view::npos;
  size_t workbookEnd = 0;
  if (!scanner.IsEmptyElement()) {
    // The root counts as depth 1, so its own end tag ends the loop. Each branch has to consume its
    // element whole, or the children would be taken for children of the root.
    while (scanner.Next() != xtEndTag || scanner.Depth() != 1) {
      if (scanner.Token() != xtStartTag) continue;
      const std::string_view name = scanner.Name();
      if (IsExcelXMLElement(name, "DocumentProperties") && !docProps) {
        docProps = true;
        readPart(&TsSpreadExcelXMLReader::ReadDocumentProperties);
      } else if (IsExcelXMLElement(name, "CustomDocumentProperties") && !customProps) {
        customProps = true;
        readPart(&TsSpreadExcelXMLReader::ReadCustomDocumentProperties);
      } else if (IsExcelXMLElement(name, "Styles") && !styles) {
        styles = true;
        readPart(&TsSpreadExcelXMLReader::ReadStyles);
      } else if (IsExcelXMLElement(name, "Names")) {
        readPart(&TsSpreadExcelXMLReader::ReadWorkbookNames);
      } else if (IsExcelXMLElement(name, "ExcelWorkbook") && workbookStart == std::string_view::npos) {
        // Only the place is noted here, because ActiveSheet picks a sheet by its index and the
        // sheets have to exist first.
        workbookStart = scanner.TokenStart();
        scanner.SkipElement();
        workbookEnd = scanner.TokenEnd();
      } else if (IsExcelXMLElement(name, "Worksheet")) {
        if (!styles) {
          // The styles must be known before the first cell names one, wherever they stand.
          styles = true;
          // A second scanner searches from the start of the text and leaves the main one on its
          // Worksheet tag. Depth 2 means a direct child of the root. The flag is already set, so
          // the search runs once even if it finds nothing, and a Styles element met later is
          // skipped.
          TsXMLScanner ahead(AText);
          while (ahead.Next() != xtEnd) {
            if (ahead.Token() != xtStartTag || ahead.Depth() != 2) continue;
            if (!IsExcelXMLElement(ahead.Name(), "Styles")) {
              ahead.SkipElement();
              continue;
            }
            const size_t start = ahead.TokenStart();
            ahead.SkipElement();
            ReadXMLFragment(doc, AText.substr(start, ahead.TokenEnd() - start));
            ReadStyles(doc->first_child());
            doc.reset();
            break;
          }
        }
        const std::string sheetName = scanner.GetAttr("ss:Name");
        // A sheet without a name is left out with all its content.
        if (sheetName.empty()) {
          scanner.SkipElement();
          continue;
        }
        FWorksheet = AddWorksheetOfFile(sheetName);
        ReadWorksheet(scanner, FWorksheet);
      } else {
        scanner.SkipElement();
      }
    }
  }
  while (scanner.Next() != xtEnd) {
  }

  // Names go in before the formulas, which can refer to them. Both need the sheets from the loop
  // above.
  AddPendingNames();
  WritePendingFormulas();
  for (const TPendingPart& part : FPendingCF) {
    ReadXMLFragment(doc, AText.substr(part.Start, part.End - part.Start));
    ReadConditionalFormatting(doc->first_child(), part.Worksheet);
  }
  FPendingCF.clear();
  if (workbookStart != std::string_view::npos) {
    ReadXMLFragment(doc, AText.substr(workbookStart, workbookEnd - workbookStart));
    ReadExcelWorkbook(doc->first_child());
  }
}

void TsSpreadExcelXMLReader::ReadDocumentProperties(TDOMNode ANode) {
  TsMetaData& meta = FWorkbook->MetaData();
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    const std::string value = GetNodeValue(child);
    if (IsExcelXMLElement(name, "Title")) {
      meta.SetTitle(value);
    } else if (IsExcelXMLElement(name, "Subject")) {
      meta.SetSubject(value);
    } else if (IsExcelXMLElement(name, "Author")) {
      meta.SetAuthorsText(value);
    } else if (IsExcelXMLElement(name, "LastAuthor")) {
      meta.SetLastModifiedBy(value);
    } else if (IsExcelXMLElement(name, "Created") || IsExcelXMLElement(name, "LastSaved")) {
      if (value.empty()) continue;
      // A broken date costs the date, not the workbook.
      TDateTime date;
      try {
        date = ISO8601StrToDateTime(value);
      } catch (const EConvertError&) {
        FWorkbook->AddErrorMsgFmt(rsXMLPropertyNoDate, std::string(name), value);
        // Leaves before the setters below, as date has not been assigned.
        continue;
      }
      if (IsExcelXMLElement(name, "Created"))
        meta.SetDateCreated(date);
      else
        meta.SetDateLastModified(date);
    }
  }
}

void TsSpreadExcelXMLReader::ReadCustomDocumentProperties(TDOMNode ANode) {
  // The element name is the property name, so characters that XML does not allow there arrive as
  // escapes: Cost_x0020_Center stands for "Cost Center".
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element)
      FWorkbook->MetaData().AddCustom(DecodeUnderscoreHexEscapes(child.name()), GetNodeValue(child));
}

void TsSpreadExcelXMLReader::ReadExcelWorkbook(TDOMNode ANode) {
  for (TDOMNode child = ANode.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = child.name();
    const std::string text = GetNodeTextContent(child);
    if (IsExcelXMLElement(name, "ActiveSheet")) {
      int32_t index;
      // Text that is not an integer leaves the selection as it is.
      if (TryStrToInt(text, index)) FWorkbook->SelectSheet(FWorkbook->GetWorksheetByIndex(index));
    } else if (IsExcelXMLElement(name, "ProtectStructure") && text == "True") {
      // Added to the protection already set, so the two Protect elements can come in either order
      // without one undoing the other.
      FWorkbook->SetProtection(FWorkbook->Protection() + TsWorkbookProtections{bpLockStructure});
    } else if (IsExcelXMLElement(name, "ProtectWindows") && text == "True") {
      FWorkbook->SetProtection(FWorkbook->Protection() + TsWorkbookProtections{bpLockWindows});
    }
  }
}

// Text that does not read as an ISO 8601 date raises EConvertError, so a returned value is a
// converted one.
TDateTime TsSpreadExcelXMLReader::ExtractDateTime(std::string_view AText) {
  double serial = 0;
  if (!TryISO8601ToExcelDateTime(AText, serial))
    throw EConvertError(Format(rsInvalidDateTime, std::string(AText)));
  return serial;
}

TsSpreadFormatID RegisterExcelXMLFormat() {
  GExcelXMLFormatID = RegisterSpreadFormat(sfExcelXML, SpreadReaderClass<TsSpreadExcelXMLReader>(),
                                           SpreadWriterClass<TsSpreadExcelXMLWriter>(), "Excel XP/2003 XML",
                                           "ExcelXML", {".xml"});
  return GExcelXMLFormatID;
}

TsSpreadFormatID ExcelXMLFormatID() {
  return GExcelXMLFormatID;
}

}  // namespace celvane
