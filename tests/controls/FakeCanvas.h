#pragma once
// A canvas with simple metrics for the text painter: every character is half
// the font size wide ("M" the full size), a line is the size plus 2 high; text
// output is written down.
#include <string>
#include <vector>

#include "controls/dozRichTextPainter.h"
#include "runtime/Utf8.h"

namespace celvane::testing {

struct TTextOut {
  int32_t X;
  int32_t Y;
  std::string Text;
  int32_t Size;
  int32_t Orientation;
  std::string FontName;
  TsColor Color;
};

class TFakeCanvas : public TsTextCanvas {
 public:
  void SetFont(const TsFont& AFont, int32_t ASize) override {
    FName = AFont.FontName;
    FSize = ASize;
    FColor = AFont.Color;
  }
  void SetFontSize(int32_t ASize) override { FSize = ASize; }
  void SetFontColor(TsColor AColor) override { FColor = AColor; }
  void SetFontOrientation(int32_t A) override { FOrientation = A; }
  void SetRightToLeft(bool) override {}
  int32_t TextWidth(std::string_view AText) override {
    int32_t w = 0;
    for (size_t i = 0; i < AText.size(); i += std::max(UTF8CodepointSize(AText.substr(i)), 1))
      w += AText[i] == 'M' ? FSize : FSize / 2;
    return w;
  }
  int32_t TextHeight(std::string_view) override { return FSize + 2; }
  int32_t TextAscent() override { return FSize; }
  void TextOut(int32_t AX, int32_t AY, std::string_view AText) override {
    Outs.push_back({AX, AY, std::string(AText), FSize, FOrientation, FName, FColor});
  }

  std::vector<TTextOut> Outs;

 private:
  std::string FName;
  int32_t FSize = 10;
  int32_t FOrientation = 0;
  TsColor FColor = 0;
};

}  // namespace celvane::testing
