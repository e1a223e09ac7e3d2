// The chart writer's part streams, package entries, content types and
// relationships, and the frame of a chart part.
#include "formats/ooxml/xlsxooxml_chartwriter.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "formats/ooxml/xlsxooxml.h"
#include "formats/ooxml/xlsxooxml_writer.h"
#include "formats/ooxml/xlsxstrings.h"
#include "model/images/dozImages.h"
#include "runtime/CounterScope.h"
#include "runtime/Format.h"

namespace celvane {

// ------------------------------------------------------------ element lines

void TsChartXMLWriter::NewLine() {
  // The start tag of the enclosing element is still open for attributes here and has to be closed
  // before the line break. Two spaces follow per open element, so an element started inside two
  // others is indented by four.
  FOut.CloseStartTag();
  FOut << "\r\n";
  for (size_t i = 0; i < FHasChildren.size(); ++i) FOut << "  ";
}

// Flags the parent as having children first, so that its End puts the end tag on a new line. The
// element's own flag is pushed last, so NewLine indents by the ancestors alone. Attributes must be
// written before the next Start, which closes this start tag.
void TsChartXMLWriter::Start(std::string_view AName) {
  if (!FHasChildren.empty()) FHasChildren.back() = true;
  NewLine();
  FOut.StartElement(AName);
  FHasChildren.push_back(false);
}

// Chooses the closing form from the innermost flag: an element with children gets an end tag on
// its own line, one without is closed in place. The flag is popped before NewLine, so the end tag
// lines up with its start tag. With nothing open the call does nothing.
void TsChartXMLWriter::End() {
  if (FHasChildren.empty()) return;
  const bool hasChildren = FHasChildren.back();
  FHasChildren.pop_back();
  if (hasChildren) {
    NewLine();
    FOut.EndElement();
  } else {
    FOut.EndTightElement();
  }
}

void TsChartXMLWriter::Val(std::string_view AName, std::string_view AText) {
  Start(AName);
  FOut.Attribute("val", AText);
  End();
}

void TsChartXMLWriter::ValInt(std::string_view AName, int64_t AValue) {
  Start(AName);
  FOut.AttributeInt("val", AValue);
  End();
}

void TsChartXMLWriter::TextElement(std::string_view AName, std::string_view AText) {
  Start(AName);
  FOut.Text(AText);
  // Popped by hand instead of through End, which would find no child elements and use the tight
  // form, although the element holds text.
  FHasChildren.pop_back();
  FOut.EndElement();
}

// ------------------------------------------------------------ writer

TsSpreadOOXMLChartWriter::TsSpreadOOXMLChartWriter(TsSpreadOOXMLWriter& AWriter)
    : TsBasicSpreadChartWriter(&AWriter), FOwner(AWriter), FPointSeparatorSettings(DefaultFormatSettings()) {
  FPointSeparatorSettings.DecimalSeparator = '.';
}

TsWorkbook& TsSpreadOOXMLChartWriter::Book() const {
  return *FOwner.Workbook();
}

std::string TsSpreadOOXMLChartWriter::FloatText(double AValue) const {
  return FormatWith(FPointSeparatorSettings, "%g", AValue);
}

void TsSpreadOOXMLChartWriter::ValFloat(TsChartXMLWriter& AOut, std::string_view AName, double AValue) const {
  AOut.Val(AName, FloatText(AValue));
}

// Entry i of the two stream lists and of FWritten belongs to the chart with index i. Dropping the
// old streams first lets a second call start over instead of appending, and a chart counts as not
// written until WriteCharts has finished it.
void TsSpreadOOXMLChartWriter::CreateStreams() {
  DestroyStreams();
  const int32_t count = Book().GetChartCount();
  for (int32_t i = 1; i <= count; ++i) {
    FChartStreams.push_back(CreateTempStream(Book(), Format("dozCh%d", static_cast<int64_t>(i))));
    FChartRelsStreams.push_back(CreateTempStream(Book(), Format("dozChRels%d", static_cast<int64_t>(i))));
  }
  FWritten.assign(static_cast<size_t>(count), false);
}

void TsSpreadOOXMLChartWriter::DestroyStreams() {
  FChartStreams.clear();
  FChartRelsStreams.clear();
  FWritten.clear();
}

void TsSpreadOOXMLChartWriter::ResetStreams() {
  for (std::vector<TTempStream>* list : {&FChartStreams, &FChartRelsStreams})
    for (TTempStream& stream : *list)
      if (stream) stream->SetPosition(0);
}

void TsSpreadOOXMLChartWriter::WriteCharts() {
  CreateStreams();
  for (int32_t k = 0; k < static_cast<int32_t>(FChartStreams.size()); ++k) {
    const size_t i = static_cast<size_t>(k);
    try {
      WriteChartRels(*FChartRelsStreams[i], k);
      WriteChartSpace(*FChartStreams[i], k);
      // A part our own reader would refuse is not stored.
      FChartStreams[i]->SetPosition(0);
      std::unique_ptr<TXMLDocument> doc;
      ReadXMLStream(doc, *FChartStreams[i]);
      // Reached only after both parts were written and the chart part was parsed again. An
      // exception before this point leaves the flag false, which keeps the chart out of the
      // content types and the package.
      FWritten[i] = true;
    } catch (const std::exception& e) {
      Book().AddErrorMsg(Format(rsChartPartNotWritten, static_cast<int64_t>(k) + 1, e.what()));
      // Half-written content is dropped, and the loop goes on with the next chart.
      FChartStreams[i]->SetSize(0);
      FChartRelsStreams[i]->SetSize(0);
    }
  }
}

bool TsSpreadOOXMLChartWriter::WritesChart(int32_t AChartIndex) const {
  return AChartIndex >= 0 && static_cast<size_t>(AChartIndex) < FWritten.size() &&
         FWritten[static_cast<size_t>(AChartIndex)];
}

void TsSpreadOOXMLChartWriter::WriteChartRels(TStream& AStream, int32_t AChartIndex) {
  const TsChart* chart = Book().GetChartByIndex(AChartIndex);
  // The stream stays empty, and AddChartsToZip skips empty streams, so a chart without pictures
  // gets no relationships part.
  if (chart->Images.Count() == 0) return;
  TXMLTextWriter text(AStream);
  text << "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";
  TsChartXMLWriter out(text);
  out.Start("Relationships");
  out.Attribute("xmlns", kNsPackageRelationships);
  std::vector<int32_t> written;
  for (int32_t i = 0; i < chart->Images.Count(); ++i) {
    const int32_t e = chart->Images.GetItem(i)->ImageIndex;
    if (e < 0 || e >= Book().GetEmbeddedObjCount()) continue;
    // Several images of the chart may refer to the same embedded object. Ids must be unique within
    // a relationships part, so each object is listed once.
    if (std::find(written.begin(), written.end(), e) != written.end()) continue;
    written.push_back(e);
    out.Start("Relationship");
    // WriteChartFill builds the same id for r:embed, so the two must change together. The embedded
    // object with index 4 gets the id rId1004 and the target image5.
    out.Attribute("Id", "rId" + std::to_string(int64_t{e} + 1000));
    out.Attribute("Target", Format("../media/image%d.%s", static_cast<int64_t>(e) + 1,
                                   GetImageTypeExt(Book().GetEmbeddedObj(e)->ImageType())));
    out.Attribute("Type", kRelTypeImage);
    out.End();
  }
  out.End();
  text << "\r\n";
  text.Flush();
}

void TsSpreadOOXMLChartWriter::WriteChartSpace(TStream& AStream, int32_t AChartIndex) {
  TsChart& chart = *Book().GetChartByIndex(AChartIndex);
  TXMLTextWriter text(AStream);
  text << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>";
  TsChartXMLWriter out(text);
  out.Start("c:chartSpace");
  out.Attribute("xmlns:c", kNsChart);
  out.Attribute("xmlns:a", kNsDrawingML);
  out.Attribute("xmlns:r", kNsOfficeRelationships);
  out.ValInt("c:date1904", 0);
  out.ValInt("c:roundedCorners", 0);
  WriteChart(out, chart);
  out.End();
  text << "\r\n";
  // WriteCharts rewinds and parses the stream right after this method, so buffered text has to be
  // in it by then.
  text.Flush();
}

void TsSpreadOOXMLChartWriter::WriteChart(TsChartXMLWriter& AOut, TsChart& AChart) {
  // Only bar charts can be written with rotated axes; the model keeps its setting.
  const TValueScope<bool> rotation(AChart.RotatedAxes);
  if (AChart.RotatedAxes && AChart.GetChartType() != ctBar) {
    Book().AddErrorMsg(rsAxesRotatedOnlyInBarCharts);
    AChart.RotatedAxes = false;
  }
  AOut.Start("c:chart");
  if (AChart.Title.GetVisible() && !AChart.Title.Caption.empty())
    WriteChartTitle(AOut, AChart.Title, AChart.Title.RotationAngle);
  else
    AOut.ValInt("c:autoTitleDeleted", 1);
  WriteChartPlotArea(AOut, AChart);
  WriteChartLegend(AOut, AChart.Legend);
  AOut.ValInt("c:plotVisOnly", 1);
  AOut.End();
  // Written after c:chart is closed, so this fill and border belong to c:chartSpace, the chart as
  // a whole, and not to the plot area.
  WriteChartShapeProps(AOut, AChart, AChart.Background.get(), AChart.Border.get());
}

void TsSpreadOOXMLChartWriter::WriteChartContentTypes(TXMLTextWriter& AOut) {
  for (size_t i = 0; i < FWritten.size(); ++i) {
    if (!FWritten[i]) continue;
    // The number comes from the chart's index and not from a count of written parts. If the second
    // of three charts fails, chart1.xml and chart3.xml are listed, the same names AddChartsToZip
    // uses.
    WriteContentTypeOverride(AOut, "/xl/charts/chart" + std::to_string(i + 1) + ".xml", kMimeChart);
    AOut << "\r\n";
  }
}

void TsSpreadOOXMLChartWriter::AddChartsToZip(TStreamZipper& AZipper) {
  const auto add = [&](const std::vector<TTempStream>& AList, const char* AFolder, const char* AName) {
    for (size_t i = 0; i < AList.size(); ++i) {
      // Both lists are as long as FWritten, so one index serves all three. Size 0 is the normal
      // case for the relationships of a chart without pictures.
      if (!FWritten[i] || !AList[i] || AList[i]->Size() == 0) continue;
      AList[i]->SetPosition(0);
      AZipper.AddEntry(AFolder + Format(AName, static_cast<int64_t>(i) + 1), *AList[i]);
    }
  };
  add(FChartRelsStreams, kFolderChartRels, "chart%d.xml.rels");
  add(FChartStreams, kFolderCharts, "chart%d.xml");
}

}  // namespace celvane
