/*
 * Keeps notifications in arrival order so that tests can compare whole sequences. Each one becomes
 * a TNotice, OnNotice then lets a test react while the notification is still running, and Names()
 * turns the record into readable strings.
 */
#pragma once
// A listener that writes down every notification it receives.
#include <QObject>
#include <functional>
#include <string>
#include <vector>

#include "controls/roDadovediradCtrls.h"

namespace celvane::testing {

struct TNotice {
  TsNotificationItems Items;
  // Kept as a bare pointer; the cell may be gone later, which is why Row and Col are copied on
  // arrival.
  void* Data;
  // For niSelection: the active cell the record carried.
  uint32_t Row = NoRowCol;
  uint32_t Col = NoRowCol;
};

class TRecordingListener : public QObject, public IsSpreadsheetListener {
 public:
  void ListenerNotification(TsNotificationItems AItems, void* AData) override {
    TNotice n{AItems, AData};
    if (AItems.Contains(niSelection) && AData) {
      n.Row = static_cast<TCell*>(AData)->Row;
      n.Col = static_cast<TCell*>(AData)->Col;
    }
    Notices.push_back(n);
    // Called after the push, so the hook finds this notice already in Notices.
    if (OnNotice) OnNotice(n);
  }
  void RemoveWorkbookSource() override { ++Removed; }

  // The items of each notice, as names, for comparing whole sequences.
  std::vector<std::string> Names() const {
    // Indexed by the enum's value, so the order must follow TsNotificationItem up to niCol.
    static const char* names[] = {"Workbook",        "Worksheet",       "WorksheetAdd",  "WorksheetRemoving",
                                  "WorksheetRemove", "WorksheetRename", "WorksheetZoom", "Cell",
                                  "Selection",       "AbortSelection",  "Row",           "Col"};
    std::vector<std::string> out;
    for (const TNotice& n : Notices) {
      std::string s;
      for (int i = 0; i <= niCol; ++i)
        if (n.Items.Contains(static_cast<TsNotificationItem>(i)))
          s += (s.empty() ? "" : "+") + std::string(names[i]);
      // Cell and selection together with data read "Cell+Selection(record)".
      if (n.Items.Contains(niSelection)) s += n.Data ? "(record)" : "(nil)";
      out.push_back(s);
    }
    return out;
  }

  std::vector<TNotice> Notices;
  std::function<void(const TNotice&)> OnNotice;
  int Removed = 0;
};

}  // namespace celvane::testing
