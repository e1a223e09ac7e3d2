#pragma once
// A sheet whose rows and columns differ in size in each way the placement of
// pictures knows (custom heights, cells with larger fonts, records without
// cells, long empty stretches), with pictures anchored all over it, and where
// the sizes summed line by line put each picture: writers must place them
// there, and a round trip must bring them back to their cells.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/roDadovedirad.h"

namespace celvane::testing {

inline void FillPicturesOverRows(TsWorkbook& ABook, TsWorksheet& ASheet, int32_t APicture) {
  TsCellFormat big;
  big.SetFont(ABook.AddFont("Arial", 18, {}, 0));
  const int32_t bigFormat = ABook.AddCellFormat(big);
  ASheet.WriteColWidth(1, 31.5, suMillimeters);
  ASheet.WriteColWidth(3, 8, suMillimeters);
  for (uint32_t r = 0; r < 40; ++r) {
    if (r % 7 == 3) ASheet.WriteRowHeight(r, 4.0f + static_cast<float>(r) / 4, suMillimeters);
    if (r % 5 == 1) ASheet.WriteNumber(r, 2, r);
    if (r % 5 == 2) ASheet.GetCell(r, 0)->FormatIndex = bigFormat;
  }
  ASheet.WriteRowHeight(60, 25, suMillimeters);
  // Offsets well inside the cells, so that lengths rounded in a file keep them there.
  for (uint32_t i = 0; i < 14; ++i)
    ASheet.WriteImage(i * 5 % 64, i % 5, APicture, 0.25 + 0.75 * (i % 3), 0.25 + 0.5 * (i % 4),
                      0.5 + 0.25 * (i % 5), 1 + 0.5 * (i % 3), 0);
}

// Where picture AIndex starts (AX, AY) and in which cell and at which offsets
// it ends, from the column widths and row heights summed one by one.
struct TPicturePlace {
  double X = 0, Y = 0;
  uint32_t Row2 = 0, Col2 = 0;
  double RowOffset2 = 0, ColOffset2 = 0;
};

inline TPicturePlace LineByLinePlace(const TsWorksheet& ASheet, int32_t AIndex) {
  const TsWorkbook& book = *ASheet.Workbook();
  const TsImage image = ASheet.GetImage(AIndex);
  const TsEmbeddedObj* object = book.GetEmbeddedObj(image.Index);
  const auto width = [&](uint32_t c) { return double(ASheet.GetColWidth(c, book.Units())); };
  const auto height = [&](uint32_t r) { return double(ASheet.CalcRowHeight(r)); };
  const auto walk = [](uint32_t AFirst, double AOffset, double ALength, auto ASize, double& APos,
                       uint32_t& AEnd, double& AEndOffset) {
    double start = 0;
    for (uint32_t i = 0; i < AFirst; ++i) start += ASize(i);
    APos = start + AOffset;
    double end = start + ASize(AFirst);
    AEnd = AFirst;
    while (APos + ALength > end) {
      start = end;
      end += ASize(++AEnd);
    }
    AEndOffset = APos + ALength - start;
  };
  TPicturePlace place;
  walk(image.Col, image.OffsetX, object->ImageWidth() * image.ScaleX, width, place.X, place.Col2,
       place.ColOffset2);
  walk(image.Row, image.OffsetY, object->ImageHeight() * image.ScaleY, height, place.Y, place.Row2,
       place.RowOffset2);
  return place;
}

// Lengths may come back rounded to ATolerance.
inline void ExpectPicturesWhereTheyWere(const TsWorksheet& AOriginal, const TsWorksheet& ABack,
                                        double ATolerance) {
  ASSERT_EQ(ABack.GetImageCount(), AOriginal.GetImageCount());
  for (int32_t i = 0; i < AOriginal.GetImageCount(); ++i) {
    const TsImage a = AOriginal.GetImage(i), b = ABack.GetImage(i);
    EXPECT_EQ(b.Row, a.Row) << "picture " << i;
    EXPECT_EQ(b.Col, a.Col) << "picture " << i;
    EXPECT_NEAR(b.OffsetX, a.OffsetX, ATolerance) << "picture " << i;
    EXPECT_NEAR(b.OffsetY, a.OffsetY, ATolerance) << "picture " << i;
  }
}

}  // namespace celvane::testing
