#pragma once
// The property inspector: a read-only list of "name=value" lines that dumps
// the workbook, the current sheet, the active cell's value or format, or the
// active row or column, one mode at a time. Lines starting with "(+)" or
// "(-)" head groups that a double click expands or collapses. Password hashes
// and salts are never shown: the lines only say whether one is set.
#include <QTableWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/roDadovediradCtrls.h"

namespace celvane {

enum TsInspectorMode : uint8_t { imWorkbook, imWorksheet, imCellValue, imCellProperties, imRow, imCol };

enum TsInspectorExpandedNode : uint8_t {
  ienFormatSettings,
  ienConditionalFormats,
  ienPageLayout,
  ienFonts,
  ienFormats,
  ienEmbeddedObj,
  ienImages,
  ienCryptoInfo
};
using TsInspectorExpandedNodes = TsSet<TsInspectorExpandedNode>;

using TsInspectorLines = std::vector<std::string>;

class TsSpreadsheetInspector : public QTableWidget, public IsSpreadsheetListener {
 public:
  explicit TsSpreadsheetInspector(QWidget* AParent = nullptr);
  ~TsSpreadsheetInspector() override;

  TsWorkbookSource* WorkbookSource() const { return FLink.Source(); }
  void SetWorkbookSource(TsWorkbookSource* ASource);
  TsInspectorMode Mode() const { return FMode; }
  void SetMode(TsInspectorMode AValue);
  TsInspectorExpandedNodes ExpandedNodes() const { return FExpandedNodes; }
  void SetExpandedNodes(TsInspectorExpandedNodes AValue);

  void ListenerNotification(TsNotificationItems AChangedItems, void* AData = nullptr) override;
  void RemoveWorkbookSource() override;

  // The lines shown, each "key=value".
  TsInspectorLines Lines() const;
  // What a double click on line ARow does: toggles the group its key names.
  void ToggleGroupOfLine(int32_t ARow);

  virtual void UpdateInspector();
  virtual void UpdateCellValue(const TCell* ACell, TsInspectorLines& AStrings);
  virtual void UpdateCellProperties(const TCell* ACell, TsInspectorLines& AStrings);
  virtual void UpdateCol(int64_t ACol, TsInspectorLines& AStrings);
  virtual void UpdateFormatProperties(int32_t AFormatIndex, TsInspectorLines& AStrings);
  virtual void UpdateRow(int64_t ARow, TsInspectorLines& AStrings);
  virtual void UpdateWorkbook(TsWorkbook* AWorkbook, TsInspectorLines& AStrings);
  virtual void UpdateWorksheet(TsWorksheet* AWorksheet, TsInspectorLines& AStrings);

 protected:
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;

 private:
  void AddCryptoInfo(const TsCryptoInfo& AInfo, TsInspectorLines& AStrings) const;
  void AddPageLayout(TsWorksheet* ASheet, TsInspectorLines& AStrings) const;
  void AddConditionalRules(TsWorksheet& ASheet, TsInspectorLines& AStrings) const;

  TsSourceLink FLink;
  TsInspectorMode FMode = imWorkbook;
  TsInspectorExpandedNodes FExpandedNodes;
  uint32_t FCurrRow = NoRowCol;
  uint32_t FCurrCol = NoRowCol;
};

}  // namespace celvane
