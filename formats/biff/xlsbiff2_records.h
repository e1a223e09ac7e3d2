#pragma once
// The record ids of Excel 2.1 whose numbers differ from the later versions',
// shared by the BIFF2 reader and writer.
#include <cstdint>

namespace celvane {

enum TsBIFF2RecordId : uint16_t {
  rid2Dimensions = 0x0000,
  rid2Blank = 0x0001,
  rid2Integer = 0x0002,
  rid2Number = 0x0003,
  rid2Label = 0x0004,
  rid2BoolErr = 0x0005,
  rid2String = 0x0007,
  rid2Row = 0x0008,
  rid2BOF = 0x0009,
  rid2Format = 0x001E,
  rid2BuiltinFmtCount = 0x001F,
  rid2ColumnDefault = 0x0020,
  rid2ColWidth = 0x0024,
  rid2DefaultRowHeight = 0x0025,
  rid2Window2 = 0x003E,
  rid2XF = 0x0043,
  rid2IXFE = 0x0044,
  rid2FontColor = 0x0045,
};

}  // namespace celvane
