// A window that owns a grid in the tests: it records every notification the grid sends and can
// answer some codes with a chosen result or run a reaction.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/grid/gridctrl.h"

struct GridEvent {
    int code;
    int row;
    int col;
    std::string text;      // the text of a code-1 notification
    std::string cellText;  // the cell's text when the owner heard of it
};

class RecordingOwner : public CWnd {
  public:
    RecordingOwner() { CreateWindowStandIn(nullptr, 0, CRect(0, 0, 400, 300), WS_VISIBLE); }
    std::vector<GridEvent> events;
    std::map<int, LRESULT> answers;
    std::function<void(const NM_GRIDVIEWTEXT&)> onChoice;
    // Runs for every notification after it is recorded (the answer already set).
    std::function<void(const GridEvent&)> onEvent;
    CGridCtrl* grid = nullptr;

    std::vector<int> codes() const {
        std::vector<int> c;
        for (const auto& e : events) c.push_back(e.code);
        return c;
    }

  protected:
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        GridEvent e{header->code, -1, -1, "", ""};
        if (header->code == GVN_COMBOCHOICE) {
            auto* nm = reinterpret_cast<NM_GRIDVIEWTEXT*>(lParam);
            e.row = nm->iRow;
            e.col = nm->iColumn;
            e.text = nm->text.str();
        } else {
            auto* nm = reinterpret_cast<NM_GRIDVIEW*>(lParam);
            e.row = nm->iRow;
            e.col = nm->iColumn;
        }
        if (grid && grid->IsValid(e.row, e.col))
            e.cellText = grid->GetItemText(e.row, e.col).str();
        events.push_back(e);
        auto it = answers.find(header->code);
        *result = it == answers.end() ? 0 : it->second;
        if (header->code == GVN_COMBOCHOICE && onChoice)
            onChoice(*reinterpret_cast<NM_GRIDVIEWTEXT*>(lParam));
        if (onEvent)
            onEvent(e);
        return TRUE;
    }
};

// A grid created as a child of a recording owner.
struct OwnedGrid {
    RecordingOwner owner;
    CGridCtrl grid;
    OwnedGrid(int rows, int cols, int fixedRows, int fixedCols)
        : grid(rows, cols, fixedRows, fixedCols) {
        grid.Create(CRect(0, 0, 400, 300), &owner, 77);
        owner.grid = &grid;
    }
};
