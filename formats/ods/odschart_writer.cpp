// The chart writer of the .ods package: one chart object per chart, with its
// parts, manifest entries and ZIP entries; and the skeleton of the parts.
#include <charconv>
#include <exception>
#include <string>
#include <utility>

#include "formats/ods/dozOpenDocumentChart.h"
#include "formats/ods/ods_writer.h"
#include "formats/ods/odschart_writer.h"
#include "formats/ods/odsstrings.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

namespace {

// The XML declaration and its line end, the first line of every chart part.
constexpr std::string_view kXMLHeaderLine = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n";

struct TNamespace {
  std::string_view Prefix;
  std::string_view Name;
};

// The one place that pairs a prefix with its name. The prefix lists below pick from it, and
// WriteMeta filters it directly.
constexpr TNamespace kNamespaces[] = {
    {"office", "urn:oasis:names:tc:opendocument:xmlns:office:1.0"},
    {"ooo", "http://openoffice.org/2004/office"},
    {"fo", "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"},
    {"xlink", "http://www.w3.org/1999/xlink"},
    {"dc", "http://purl.org/dc/elements/1.1/"},
    {"meta", "urn:oasis:names:tc:opendocument:xmlns:meta:1.0"},
    {"style", "urn:oasis:names:tc:opendocument:xmlns:style:1.0"},
    {"text", "urn:oasis:names:tc:opendocument:xmlns:text:1.0"},
    {"rpt", "http://openoffice.org/2005/report"},
    {"draw", "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"},
    {"dr3d", "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0"},
    {"svg", "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"},
    {"chart", "urn:oasis:names:tc:opendocument:xmlns:chart:1.0"},
    {"table", "urn:oasis:names:tc:opendocument:xmlns:table:1.0"},
    {"number", "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"},
    {"ooow", "http://openoffice.org/2004/writer"},
    {"oooc", "http://openoffice.org/2004/calc"},
    {"of", "urn:oasis:names:tc:opendocument:xmlns:of:1.2"},
    {"xforms", "http://www.w3.org/2002/xforms"},
    {"tableooo", "http://openoffice.org/2009/table"},
    {"calcext", "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0"},
    {"drawooo", "http://openoffice.org/2010/draw"},
    {"xhtml", "http://www.w3.org/1999/xhtml"},
    {"loext", "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0"},
    {"field", "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0"},
    {"math", "http://www.w3.org/1998/Math/MathML"},
    {"form", "urn:oasis:names:tc:opendocument:xmlns:form:1.0"},
    {"script", "urn:oasis:names:tc:opendocument:xmlns:script:1.0"},
    {"formx", "urn:openoffice:names:experimental:ooxml-odf-interop:xmlns:form:1.0"},
    {"dom", "http://www.w3.org/2001/xml-events"},
    {"xsd", "http://www.w3.org/2001/XMLSchema"},
    {"xsi", "http://www.w3.org/2001/XMLSchema-instance"},
    {"grddl", "http://www.w3.org/2003/g/data-view#"},
    {"css3t", "http://www.w3.org/TR/css3-text/"},
    {"chartooo", "http://openoffice.org/2010/chart"},
};

// The order here is the order of the attributes on the root element. A prefix without a row in
// kNamespaces is skipped silently, so a new one has to be added in both places.
constexpr std::string_view kContentPrefixes[] = {
    "office", "ooo",      "fo",      "xlink",   "dc",    "meta",   "style", "text",    "rpt",
    "draw",   "dr3d",     "svg",     "chart",   "table", "number", "ooow",  "oooc",    "of",
    "xforms", "tableooo", "calcext", "drawooo", "xhtml", "loext",  "field", "math",    "form",
    "script", "formx",    "dom",     "xsd",     "xsi",   "grddl",  "css3t", "chartooo"};

constexpr std::string_view kStylesPrefixes[] = {
    "office",  "ooo",   "fo",    "xlink",  "style", "dc",     "text",  "rpt",     "draw",     "dr3d",
    "svg",     "chart", "table", "number", "ooow",  "oooc",   "css3t", "of",      "tableooo", "calcext",
    "drawooo", "xhtml", "loext", "grddl",  "field", "script", "dom",   "chartooo"};

// Call it right after StartElement, while the start tag still takes attributes. A prefix listed
// twice would be declared twice, which is not well-formed XML.
template <size_t N>
void WriteNamespaces(TXMLTextWriter& AOut, const std::string_view (&APrefixes)[N]) {
  for (const std::string_view prefix : APrefixes)
    for (const TNamespace& ns : kNamespaces)
      if (ns.Prefix == prefix) AOut.AttributeRaw(std::string("xmlns:").append(prefix), TsWriterText(ns.Name));
  AOut.AttributeRaw("office:version", "1.3");
}

// Chart index 0 gives "Object 1/". The manifest and the ZIP entries both build their paths from
// this, so they name the same folder.
std::string ObjectFolder(int32_t AIndex) {
  return "Object " + IntToStr(AIndex + 1) + "/";
}

}  // namespace

// ------------------------------------------------------------------ chart writer

struct TsSpreadOpenDocChartWriter::TChartObject {
  TTempStream Content;
  TTempStream Styles;
  TTempStream Meta;
  // Taken over from the builder, which lives only as long as WriteChartObject.
  std::vector<TOdsChartPicture> Pictures;
  // Becomes true only once all parts of the chart were written without an exception; the manifest
  // and the ZIP skip the object otherwise.
  bool Written = false;
};

TsSpreadOpenDocChartWriter::TsSpreadOpenDocChartWriter(TsSpreadOpenDocWriter* AWriter)
    : TsBasicSpreadChartWriter(AWriter), FOdsWriter(AWriter) {}

// Defined here, where TChartObject is complete, because destroying the owned objects needs the
// full type.
TsSpreadOpenDocChartWriter::~TsSpreadOpenDocChartWriter() = default;

// Makes one object for each chart, in workbook order, so a position in FObjects is also the chart
// index that WriteCharts passes on. Objects of an earlier run are dropped first. Without this call
// the list is empty and the other methods write nothing.
void TsSpreadOpenDocChartWriter::CreateStreams() {
  FObjects.clear();
  const TsWorkbook& book = *FOdsWriter->Workbook();
  for (int32_t i = 0; i < book.GetChartCount(); ++i) {
    auto object = std::make_unique<TChartObject>();
    object->Content = CreateTempStream(book, "dozCh");
    object->Styles = CreateTempStream(book, "dozOS");
    object->Meta = CreateTempStream(book, "dozOM");
    FObjects.push_back(std::move(object));
  }
}

void TsSpreadOpenDocChartWriter::DestroyStreams() {
  FObjects.clear();
}

// Writing leaves each stream positioned at its end; this rewinds them all so that the next reader
// starts at the first byte.
void TsSpreadOpenDocChartWriter::ResetStreams() {
  for (const auto& object : FObjects) {
    for (TTempStream* s : {&object->Content, &object->Styles, &object->Meta})
      if (*s) (*s)->SetPosition(0);
    for (const TOdsChartPicture& picture : object->Pictures) picture.Stream->SetPosition(0);
  }
}

// Each chart has its own try block, so one that fails is reported and the loop goes on with the
// next. The half-filled streams of a failed chart stay in its object, but Written keeps them out
// of the package.
void TsSpreadOpenDocChartWriter::WriteCharts() {
  TsWorkbook& book = *FOdsWriter->Workbook();
  for (size_t i = 0; i < FObjects.size(); ++i) {
    TChartObject& object = *FObjects[i];
    const auto index = static_cast<int32_t>(i);
    try {
      WriteChartObject(index, object);
      object.Written = true;
    } catch (const std::exception& e) {
      // The package goes on without the object: no frame, entry or part names it.
      object.Pictures.clear();
      // The message counts charts from 1: a failure at index 0 is reported as chart 1.
      book.AddErrorMsgFmt(rsChartNotWritten, index + 1, std::string(e.what()));
    }
  }
}

// Uses one builder for both the content and the styles part, so they share its state. An exception
// leaves through here to WriteCharts, which handles it.
void TsSpreadOpenDocChartWriter::WriteChartObject(int32_t AIndex, TChartObject& AObject) {
  TsChart* chart = FOdsWriter->Workbook()->GetChartByIndex(AIndex);
  if (!chart) throw Exception(rsNoSuchChart);
  TOdsChartBuilder builder(*FOdsWriter, *chart);
  builder.WriteContent(*AObject.Content);
  builder.WriteStyles(*AObject.Styles);
  TOdsChartBuilder::WriteMeta(*AObject.Meta);
  AObject.Pictures = std::move(builder.Pictures());
}

// False also for an index out of range, and for every chart before WriteCharts has run.
bool TsSpreadOpenDocChartWriter::ChartWritten(int32_t AIndex) const {
  return AIndex >= 0 && static_cast<size_t>(AIndex) < FObjects.size() &&
         FObjects[static_cast<size_t>(AIndex)]->Written;
}

// Has to run after WriteCharts, which sets Written and fills Pictures. The paths match those of
// AddChartsToZip, so a change to a part name has to be made in both.
void TsSpreadOpenDocChartWriter::WriteManifestEntries(TXMLTextWriter& AOut) {
  for (size_t i = 0; i < FObjects.size(); ++i) {
    const TChartObject& object = *FObjects[i];
    if (!object.Written) continue;
    const std::string folder = ObjectFolder(static_cast<int32_t>(i));
    WriteManifestEntry(AOut, kChartMediaType, folder);
    for (const char* part : {"content.xml", "styles.xml", "meta.xml"})
      WriteManifestEntry(AOut, "text/xml", folder + part);
    for (const TOdsChartPicture& picture : object.Pictures)
      if (!picture.MediaType.empty())
        WriteManifestEntry(AOut, picture.MediaType, folder + "Pictures/" + picture.FileName);
  }
}

void TsSpreadOpenDocChartWriter::AddChartsToZip(TStreamZipper& AZipper) {
  for (size_t i = 0; i < FObjects.size(); ++i) {
    TChartObject& object = *FObjects[i];
    if (!object.Written) continue;
    const std::string folder = ObjectFolder(static_cast<int32_t>(i));
    AZipper.AddEntry(folder + "content.xml", *object.Content);
    AZipper.AddEntry(folder + "styles.xml", *object.Styles);
    AZipper.AddEntry(folder + "meta.xml", *object.Meta);
    for (const TOdsChartPicture& picture : object.Pictures)
      AZipper.AddEntry(folder + "Pictures/" + picture.FileName, *picture.Stream);
  }
}

// ------------------------------------------------------------------ one chart object

TOdsChartBuilder::TOdsChartBuilder(const TsSpreadOpenDocWriter& AWriter, TsChart& AChart)
    : FWriter(AWriter), FChart(AChart), FBody(FBodyStream), FStyles(FStyleStream) {
  // Done in the constructor so that it comes before both WriteContent and WriteStyles.
  PrepareFillNames();
}

const TsWorkbook& TOdsChartBuilder::Workbook() const {
  return *FWriter.Workbook();
}

namespace {

// The shortest text without exponent that reads back to the value of that type.
template <typename T>
std::string ShortestFixed(T AValue) {
  // 64 characters hold ordinary lengths and numbers, but fixed notation grows with the magnitude:
  // 1e64 alone needs 65 digits. to_chars then reports an error and the fallback below is used.
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), AValue, std::chars_format::fixed);
  if (ec != std::errc()) return FloatToShortestStr(AValue);
  return std::string(buffer, end);
}

}  // namespace

std::string TOdsChartBuilder::Length(double AMillimetres) {
  return ShortestFixed(AMillimetres) + "mm";
}

// Kept apart from the double overload because widening first would expose the float's rounding:
// 0.1f gives "0.1mm" here, but "0.10000000149011612mm" as a double.
std::string TOdsChartBuilder::Length(float AMillimetres) {
  return ShortestFixed(AMillimetres) + "mm";
}

std::string TOdsChartBuilder::Number(double AValue) {
  return ShortestFixed(AValue);
}

std::string TOdsChartBuilder::Number(float AValue) {
  return ShortestFixed(AValue);
}

std::string TOdsChartBuilder::StyleName(int32_t AStyleID) {
  return "ch" + IntToStr(AStyleID);
}

// Leaves style:style open, so the caller can add properties and must end the element itself. An
// empty ADataStyle leaves out the link to a number style.
void TOdsChartBuilder::StartStyle(int32_t AStyleID, std::string_view ADataStyle) {
  FStyles.StartElement("style:style");
  FStyles.AttributeRaw("style:name", TsWriterText(StyleName(AStyleID)));
  FStyles.AttributeRaw("style:family", "chart");
  if (!ADataStyle.empty()) FStyles.Attribute("style:data-style-name", ADataStyle);
}

// Keeps the list and the index in step: the size before push_back is the position the new format
// gets. Empty and repeated formats are ignored.
void TOdsChartBuilder::AddNumberFormat(const std::string& AFormat) {
  if (AFormat.empty() || FNumberFormatIndex.contains(AFormat)) return;
  FNumberFormatIndex.emplace(AFormat, FNumberFormats.size());
  FNumberFormats.push_back(AFormat);
}

void TOdsChartBuilder::ListNumberFormats() {
  // Position 0 is reserved for the empty format and is not in the index. With axis formats "0.00",
  // "", "0.00" and "0%", the list becomes "", "0.00", "0%", named N0, N1 and N2.
  FNumberFormats.assign(1, std::string());
  FNumberFormatIndex.clear();
  for (const TsChartAxis* axis : {&FChart.XAxis, &FChart.YAxis, &FChart.X2Axis, &FChart.Y2Axis})
    AddNumberFormat(axis->LabelFormat);
  // In other stack modes the percent formats are not listed, so looking one up gives N0 unless the
  // same text is used elsewhere.
  if (FChart.StackMode == csmPercentStacked) {
    AddNumberFormat(FChart.YAxis.PercentLabelFormat);
    AddNumberFormat(FChart.Y2Axis.PercentLabelFormat);
  }
  for (int32_t i = 0; i < FChart.Series.Count(); ++i) {
    const TsChartSeries* series = FChart.Series.GetItem(i);
    AddNumberFormat(series->LabelFormat);
    const TsChartTrendline& trend = series->Trendline;
    // The equation's format counts only when a trendline exists and shows its equation or R
    // square.
    if (series->TrendlineAllowed && trend.TrendlineType != tltNone &&
        (trend.DisplayEquation || trend.DisplayRSquare))
      AddNumberFormat(trend.Equation.NumberFormat);
  }
}

// Valid only after ListNumberFormats. A format that is not listed, the empty one included, quietly
// becomes N0, so any new use of a format in the chart has to be added to that method too.
std::string TOdsChartBuilder::NumFormatStyleName(std::string_view AFormat) const {
  const auto hit = FNumberFormatIndex.find(AFormat);
  return "N" + IntToStr(hit == FNumberFormatIndex.end() ? int64_t{0} : static_cast<int64_t>(hit->second));
}

// Names each style by its position in the list, the same number that NumFormatStyleName returns.
void TOdsChartBuilder::WriteNumberStyles() {
  for (size_t i = 0; i < FNumberFormats.size(); ++i) {
    TsSpreadOpenDocNumFormatParser parser(FNumberFormats[i], Workbook().FormatSettings());
    parser.WriteNumberStyle(FStyles, "N" + IntToStr(static_cast<int64_t>(i)));
  }
}

// Styles come before the body in the document, yet they are found while the body is written. So
// both grow in separate buffers and are joined at the end. The buffers are not cleared here, so
// call this once per builder.
void TOdsChartBuilder::WriteContent(TStream& AStream) {
  // Comes first, because number style names can be looked up only once the list is complete.
  ListNumberFormats();
  FSecondaryYVisible = SecondaryYVisible(FChart);
  WriteNumberStyles();
  WriteChartElement();
  WriteTitle(false);
  WriteTitle(true);
  WriteLegend();
  WritePlotArea();
  // Ends the element that WriteChartElement left open around the titles, legend and plot area.
  FBody.EndElement();
  // Both writers must be flushed before DataString is read below, or text still held by them could
  // be missing.
  FBody.Flush();
  FStyles.Flush();

  TXMLTextWriter out(AStream);
  out << kXMLHeaderLine;
  out.StartElement("office:document-content");
  WriteNamespaces(out, kContentPrefixes);
  out.StartElement("office:automatic-styles");
  // The buffer is inserted as ready-made XML, so the start tag has to be closed by hand first; the
  // same holds for office:chart below.
  out.CloseStartTag();
  out << FStyleStream.DataString();
  out.EndElement();
  out.StartElement("office:body");
  out.StartElement("office:chart");
  out.CloseStartTag();
  out << FBodyStream.DataString();
  out.EndElement();
  out.EndElement();
  out.EndElement();
  out.Flush();
}

// Unlike WriteContent, this writes straight to the target: the dashes, gradients, hatches and
// images all go inside the single office:styles element, in the order of the calls.
void TOdsChartBuilder::WriteStyles(TStream& AStream) {
  TXMLTextWriter out(AStream);
  out << kXMLHeaderLine;
  out.StartElement("office:document-styles");
  WriteNamespaces(out, kStylesPrefixes);
  out.StartElement("office:styles");
  WriteStrokeDashes(out);
  WriteGradients(out);
  WriteHatchesAndImages(out);
  out.EndElement();
  out.EndElement();
  out.Flush();
}

// Needs no builder, as nothing in it depends on the chart; each object gets the same text.
void TOdsChartBuilder::WriteMeta(TStream& AStream) {
  TXMLTextWriter out(AStream);
  out << kXMLHeaderLine;
  out.StartElement("office:document-meta");
  // Only the two prefixes used in this part are declared, in the order of the table.
  for (const TNamespace& ns : kNamespaces)
    if (ns.Prefix == "office" || ns.Prefix == "meta")
      out.AttributeRaw("xmlns:" + std::string(ns.Prefix), TsWriterText(ns.Name));
  out.AttributeRaw("office:version", "1.3");
  out.StartElement("office:meta");
  out.TextElement("meta:generator", "RODadovedirad Library");
  out.EndElement();
  out.EndElement();
  out.Flush();
}

}  // namespace celvane
