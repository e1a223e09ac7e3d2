#pragma once
// Elements built call by call into a part's text writer, escaped by
// construction: StartElement writes "<name", each Attribute one ' name="value"',
// and the start tag is closed by whatever comes next inside the element.
// EndElement closes the innermost element, as an empty element when nothing
// came inside.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/text/dozXMLCommon.h"
#include "runtime/FloatText.h"
#include "runtime/StrUtils.h"

namespace celvane {

class TsXMLElements {
 public:
  explicit TsXMLElements(TXMLTextWriter& AOut) : FOut(AOut) {}

  void StartElement(std::string_view AName) {
    CloseStartTag();
    FOpen.emplace_back(AName);
    FOut << '<' << AName;
    FStartTagOpen = true;
  }
  // What XML cannot hold is repaired; line ends and tabs become references.
  void Attribute(std::string_view AName, std::string_view AText) {
    std::string text(AText);
    ValidXMLText(text, true, false);
    text = StringReplaceAll(StringReplaceAll(StringReplaceAll(text, "\t", "&#9;"), "\n", "&#10;"), "\r",
                            "&#13;");
    FOut << ' ' << AName << "=\"" << text << '"';
  }
  void AttributeInt(std::string_view AName, int64_t AValue) {
    FOut << ' ' << AName << "=\"" << IntToStr(AValue) << '"';
  }
  void AttributeNumber(std::string_view AName, double AValue) {
    FOut << ' ' << AName << "=\"" << FloatToShortestStr(AValue) << '"';
  }
  void CloseStartTag() {
    if (!FStartTagOpen) return;
    FStartTagOpen = false;
    FOut << '>';
  }
  void Text(std::string_view AText) {
    CloseStartTag();
    std::string text(AText);
    ValidXMLText(text, true, false);
    FOut << text;
  }
  void TextElement(std::string_view AName, std::string_view AText) {
    StartElement(AName);
    if (!AText.empty()) Text(AText);
    EndElement();
  }
  void EndElement() {
    if (FOpen.empty()) return;
    if (FStartTagOpen) {
      FStartTagOpen = false;
      FOut << " />";
    } else {
      FOut << "</" << FOpen.back() << '>';
    }
    FOpen.pop_back();
  }
  // Text already fit for the part, written as it is.
  TsXMLElements& operator<<(std::string_view AText) {
    FOut << AText;
    return *this;
  }

 private:
  TXMLTextWriter& FOut;
  std::vector<std::string> FOpen;
  bool FStartTagOpen = false;
};

}  // namespace celvane
