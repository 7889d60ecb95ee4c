// The rows of the Options dialog: headings, subheadings and option rows in their order, each
// option with its key in tblGlobal (or its tick-mark kind and column of tblDwgTickMark), its
// label, how its value is edited, and the codes stored for the texts of the coded options. The
// LISP layer reads the same keys and codes, so they are written here character for character.
#pragma once

#include <span>
#include <vector>

#include "platform/ui/cstring.h"

struct OptionEntry {
    enum class Kind {
        Heading,
        Subheading,
        YesNo,         // "YES" / "NO"
        YesNo10,       // "1" / "0"
        Number,        // dNumber
        DropList,      // the listed choices only
        EditableList,  // the listed choices or free text
        Block,         // a block name, with the block browser
        Text,
        TickBlock,    // tblDwgTickMark.sBlockName
        TickSpacing,  // tblDwgTickMark.dExtraSpacing
    };
    Kind kind;
    const char* label;
    const char* key;  // "" for headings
    int level;
    std::vector<const char*> choices = {};
    const char* preset = nullptr;
};

struct OptionCode {
    const char* code;
    const char* shown;
};

std::span<const OptionEntry> optionTable();
// The code table of a coded option key; empty for any other key.
std::span<const OptionCode> optionCodes(const CString& key);
// The block name a missing tick-mark kind is created with.
const char* defaultTickBlock(const CString& kind);
