// libFuzzer target for pictures: the input is the bytes of an image file. The
// workbook takes it as an embedded object (which reads its type and size),
// shows it on a sheet and in a chart's fill, and the package readers read it
// back from what the writers of both formats made of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/ods/dozOpenDocument.h"
#include "formats/ooxml/xlsxooxml.h"
#include "model/chart/dozChart.h"
#include "model/roDadovedirad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* AData, size_t ASize) {
  using namespace celvane;
  static const bool registered = (RegisterOOXMLFormat(), RegisterOpenDocumentFormat(), true);
  (void)registered;
  const std::string bytes(reinterpret_cast<const char*>(AData), ASize);
  try {
    TsWorkbook book;
    TsWorksheet* sheet = book.AddWorksheet("Sheet1");
    sheet->WriteNumber(0, 0, 1);
    TMemoryStream picture(bytes);
    const int32_t index = book.AddEmbeddedObj(picture, "picture.png");
    if (index < 0) return 0;
    sheet->WriteImage(1, 1, index, 0, 0, 1, 1, 0);
    TsChart* chart = sheet->WriteChart(50, 40, 3, 3, 0, 0);
    auto* series = new TsBarSeries(chart);
    series->YRange.Row1 = series->YRange.Row2 = 0;
    series->YRange.Col1 = series->YRange.Col2 = 0;
    series->Fill.Style = cfsImage;
    series->Fill.Image = chart->Images.AddImage("fill", index, -1, -1);
    for (const TsSpreadFormatID format : {OOXMLFormatID(), OpenDocumentFormatID()}) {
      TMemoryStream out;
      book.WriteToStream(out, format);
      TsWorkbook back;
      out.SetPosition(0);
      back.ReadFromStream(out, format);
    }
  } catch (const Exception&) {
  }
  return 0;
}
