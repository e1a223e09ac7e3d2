#include "formats/ods/ods_dom.h"
#include "formats/ods/ods_reader.h"

namespace celvane {

// Images and the frames of chart objects are not read yet; the pictures are
// counted for the error log (the charts are counted from the manifest).

namespace {

int64_t PicturesIn(TDOMNode AParent) {
  int64_t count = 0;
  for (TDOMNode frame = AParent.first_child(); frame; frame = frame.next_sibling())
    if (IsNamed(frame, "draw:frame") && ChildNamed(frame, "draw:image")) ++count;
  return count;
}

}  // namespace

void TsSpreadOpenDocReader::ReadPictures(TStream&) {}

void TsSpreadOpenDocReader::ReadShapes(TDOMNode ATableNode) {
  FUnread.Count(ukPicture, PicturesIn(ChildNamed(ATableNode, "table:shapes")));
}

void TsSpreadOpenDocReader::ReadCellImages(TDOMNode ACellNode, uint32_t, uint32_t) {
  FUnread.Count(ukPicture, PicturesIn(ACellNode));
}

}  // namespace celvane
