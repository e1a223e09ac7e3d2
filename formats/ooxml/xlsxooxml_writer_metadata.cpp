// docProps/core.xml and docProps/custom.xml, and what the feature writer holds for a write.
#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxooxml_writer_features.h"
#include "runtime/DateTime.h"
#include "runtime/DateTimeISO.h"
#include "runtime/Format.h"
#include "runtime/StrUtils.h"

namespace celvane {

// Underscores are escaped first and control characters second, so the underscores this loop adds
// are not escaped again. A tab, 0x09, becomes "_x0009_". Bytes of 0x80 and above belong to
// multi-byte UTF-8 characters and pass through unchanged.
std::string CustomPropertyName(std::string_view AName) {
  std::string result;
  for (const char c : EscapeUnderscoreHex(AName)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      result += Format("_x%.4X_", static_cast<int64_t>(byte));
    else
      result += c;
  }
  return result;
}

TsOOXMLFeatureWriter::TsOOXMLFeatureWriter(TsSpreadOOXMLWriter& AWriter)
    : FWriter(AWriter), FCharts(std::make_unique<TsSpreadOOXMLChartWriter>(AWriter)) {}

TsOOXMLFeatureWriter::~TsOOXMLFeatureWriter() = default;

// Compares whole message texts, so the same problem met on several sheets reaches the workbook's
// error list once. The memory lasts until WriteMetaData or DestroyStreams clears it.
void TsOOXMLFeatureWriter::LogOnce(const std::string& AMessage) {
  for (const std::string& logged : FLogged)
    if (logged == AMessage) return;
  FLogged.push_back(AMessage);
  FWriter.Workbook()->AddErrorMsg(AMessage);
}

void TsOOXMLFeatureWriter::DestroyStreams() {
  FLogged.clear();
  FCharts->DestroyStreams();
}

void TsOOXMLFeatureWriter::WriteCharts() {
  FCharts->WriteCharts();
}

void TsOOXMLFeatureWriter::WriteContentTypes(TXMLTextWriter& AText) {
  FCharts->WriteChartContentTypes(AText);
}

void TsOOXMLFeatureWriter::AddChartsToZip(TStreamZipper& AZipper) {
  FCharts->AddChartsToZip(AZipper);
}

bool TsOOXMLFeatureWriter::WritesCustomProperties() const {
  return FWriter.Workbook()->MetaData().Custom().Count() > 0;
}

// Must run before anything that takes a shape, object or VML drawing number, because it resets
// those counters. Properties without a value get no element.
void TsOOXMLFeatureWriter::WriteMetaData(TXMLTextWriter& AOut) {
  // The first part of every write: the package-wide numbers start again.
  FNextShapeBlock = 1;
  // Same start value as the member's initialiser, so a second write with this object numbers its
  // drawings like the first.
  FNextDrawingObjectId = 2;
  FVmlDrawingCount = 0;
  FLogged.clear();

  const TsMetaData& meta = FWriter.Workbook()->MetaData();
  AOut << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  AOut.StartElement("cp:coreProperties");
  AOut.Attribute("xmlns:cp", kNsCoreProperties);
  AOut.Attribute("xmlns:dc", kNsDublinCore);
  AOut.Attribute("xmlns:dcterms", kNsDublinCoreTerms);
  AOut.Attribute("xmlns:dcmitype", "http://purl.org/dc/dcmitype/");
  AOut.Attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
  AOut.CloseStartTag();
  if (!meta.Title().empty()) AOut.TextElement("dc:title", meta.Title());
  if (!meta.Subject().empty()) AOut.TextElement("dc:subject", meta.Subject());
  if (const std::string authors = meta.GetAuthorsText(); !authors.empty())
    AOut.TextElement("dc:creator", authors);
  if (meta.Keywords().Count() > 0) AOut.TextElement("cp:keywords", meta.Keywords().CommaText());
  // The lines are joined with CR LF and trailing breaks dropped, then each remaining pair becomes
  // the escape: "a" and "b" go out as a_x000d_b.
  if (meta.Comments().Count() > 0) {
    std::string text;
    for (int32_t i = 0; i < meta.Comments().Count(); ++i) text += (i ? "\r\n" : "") + meta.Comments()[i];
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    AOut.TextElement("dc:description", StringReplaceAll(text, "\r\n", "_x000d_"));
  }
  if (!meta.LastModifiedBy().empty()) AOut.TextElement("cp:lastModifiedBy", meta.LastModifiedBy());
  // Dates are local times of the model; the part holds them in UTC.
  const auto date = [&](const char* AName, TDateTime AValue) {
    // Zero or less means that no date is set, and the element is left out.
    if (AValue <= 0) return;
    AOut.StartElement(AName);
    // This value is a qualified name, which is why the root element has to declare both the xsi
    // and the dcterms prefix.
    AOut.Attribute("xsi:type", "dcterms:W3CDTF");
    AOut.Text(DateTimeToISO8601(AValue, idfDateTimeSeconds, true));
    AOut.EndElement();
  };
  date("dcterms:created", meta.DateCreated());
  date("dcterms:modified", meta.DateLastModified());
  AOut.EndElement();
}

void TsOOXMLFeatureWriter::WriteCustomMetaData(TXMLTextWriter& AOut) {
  const TStringList& custom = FWriter.Workbook()->MetaData().Custom();
  AOut << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  AOut.StartElement("Properties");
  AOut.Attribute("xmlns", kNsCustomProperties);
  AOut.Attribute("xmlns:vt", kNsPropertyTypes);
  for (int32_t i = 0; i < custom.Count(); ++i) {
    AOut.StartElement("property");
    AOut.Attribute("fmtid", "{D5CDD505-2E9C-101B-9397-08002B2CF9AE}");
    // Property ids 0 and 1 are reserved, so the first property gets 2, the second 3 and so on
    // without gaps.
    AOut.AttributeInt("pid", i + 2);
    AOut.Attribute("name", CustomPropertyName(custom.Names(i)));
    // Each value is stored as a string type, even if its text looks like a number or a date.
    AOut.TextElement("vt:lpwstr", custom.ValueFromIndex(i));
    AOut.EndElement();
  }
  AOut.EndElement();
}

}  // namespace celvane
