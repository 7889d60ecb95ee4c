// The module's resources: its 21 dialogs, icon 153 and the initial entries of its combo boxes,
// in the text form of platform/ui/resources.h. They are registered with the platform while the
// module is loaded; the dialogs find their templates through the resource search.
#include "platform/ui/resources.h"

namespace {

// Control ids have meaning only within their dialog: 1083 is Sort in the block dialogs but Delete
// Raceway Size in 141, and 1023 is a preview in 117 but the OK button in 115, 2005 and 2006. Code
// shared between dialogs must not assume that OK is 1, as 115 pairs an OK of 1023 with the usual
// Cancel of 2. Being a raw literal, the text keeps its backslashes, so the \" in dialog 115
// reaches the reader of the text as two characters. A closing parenthesis directly before a
// quotation mark would end the literal early.
const char* const kModuleResources = R"(# One-line dialogs
DIALOG 2007 "Change One-Line Device" 329 350 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 3 "&Expand Tree" 7 7 60 14 WS_TABSTOP
  button 4 "Co&llapse Tree" 71 7 60 14 WS_TABSTOP
  static -1 "One-Line Device" 7 26 150 8
  static -1 "One-Line Device" 168 26 150 8
  tree 1036 "" 7 36 157 170 TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|TVS_SHOWSELALWAYS|WS_BORDER|WS_TABSTOP
  listbox 1013 "" 168 36 154 170 LBS_NOTIFY|LBS_SORT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  static 1088 "Block" 7 212 100 8
  listbox 1026 "" 7 222 157 100 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  preview 1022 "" 212 222 80 80
  button 1 "&OK" 112 329 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 167 329 50 14 WS_TABSTOP
END
DIALOG 122 "Change One-Line Device" 329 233 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 3 "&Expand Tree" 7 7 60 14 WS_TABSTOP
  button 4 "Co&llapse Tree" 71 7 60 14 WS_TABSTOP
  static -1 "One-Line Device" 7 26 150 8
  static -1 "One-Line Device" 168 26 150 8
  tree 1036 "" 7 36 157 170 TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|TVS_SHOWSELALWAYS|WS_BORDER|WS_TABSTOP
  listbox 1013 "" 168 36 154 170 LBS_NOTIFY|LBS_SORT|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  button 1 "&OK" 112 211 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 167 211 50 14 WS_TABSTOP
END
DIALOG 117 "Edit One-Line Feeder Graphics" 384 318 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  static 1089 "OCP Block" 7 7 118 8
  listbox 1013 "" 7 17 118 190 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  preview 1023 "" 26 213 80 80
  static 1087 "Block at Start of Feeder" 133 7 118 8
  listbox 1030 "" 133 17 118 190 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  preview 1022 "" 152 213 80 80
  static 1088 "Block at End of Feeder" 259 7 118 8
  listbox 1028 "" 259 17 118 190 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  preview 1024 "" 278 213 80 80
  button 1 "&OK" 137 297 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 197 297 50 14 WS_TABSTOP
END
DIALOG 152 "Edit One-Line Device Labels" 334 262 FONT 8 "MS Sans Serif" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  static 1033 "Panel XXX" 7 7 320 10
  grid 1025 "" 7 20 320 215 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 112 241 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 172 241 50 14 WS_TABSTOP
END
DIALOG 115 "Insert One-Line Diagram Block" 368 361 FONT 8 "MS Sans Serif" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  static 1087 "One-Line Device" 7 7 170 8
  tree 1036 "" 7 17 170 290 TVS_HASBUTTONS|TVS_HASLINES|TVS_LINESATROOT|TVS_SHOWSELALWAYS|WS_BORDER|WS_TABSTOP
  static 1088 "Block" 185 7 176 8
  listbox 1026 "" 185 17 176 200 LBS_NOTIFY|WS_VSCROLL|WS_BORDER|WS_TABSTOP
  preview 1022 "" 233 225 80 80
  static 1089 "To insert equipiment on the one-line diagram, check the \"Show on One-Line\" box on the \"Equipment\" dialog." 7 312 354 18
  button 1023 "&OK" 129 340 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 189 340 50 14 WS_TABSTOP
END

# Project explorer and circuit renumbering
DIALOG 153 "Project Explorer" 369 342 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  static 2024 "Sort Order:" 9 6 48 8
  combobox 2025 "" 59 4 125 80 CBS_DROPDOWNLIST|WS_VSCROLL|WS_TABSTOP
  grid 1090 "" 7 22 297 295 WS_TABSTOP|WS_BORDER
  button 1091 "&Find <" 311 22 50 14 WS_TABSTOP
  button 1092 "&Query. . ." 311 41 50 14 WS_TABSTOP
  button 1 "Exit" 159 321 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
END
DIALOG 151 "Increment Circuits" 539 289 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  grid 1098 "" 7 7 525 254 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 215 268 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 273 268 50 14 WS_TABSTOP
END

# Block customization dialogs: grid 1048, Sort 1083, Move Up 1053, Move Down 1054, New 1051,
# Delete 1052, OK and Cancel under the grid.
DIALOG 124 "Light Fixture Blocks" 381 190 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 160 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 214 7 50 14 WS_TABSTOP
  button 1051 "&New" 269 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 323 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 366 132 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 138 169 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 194 169 50 14 WS_TABSTOP
END
DIALOG 127 "Receptacle Blocks" 344 206 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 123 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 177 7 50 14 WS_TABSTOP
  button 1051 "&New" 232 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 287 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 330 145 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 118 185 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 173 185 50 14 WS_TABSTOP
END
DIALOG 128 "Equipment Connection Blocks" 380 225 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 6 50 14 WS_TABSTOP
  button 1053 "Move &Up" 160 6 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 214 6 50 14 WS_TABSTOP
  button 1051 "&New" 269 6 50 14 WS_TABSTOP
  button 1052 "&Delete" 323 6 50 14 WS_TABSTOP
  grid 1048 "" 7 27 365 164 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 137 205 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 192 205 50 14 WS_TABSTOP
END
DIALOG 130 "Junction Box Blocks" 384 206 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 164 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 218 7 50 14 WS_TABSTOP
  button 1051 "&New" 273 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 327 7 50 14 WS_TABSTOP
  grid 1048 "" 7 28 370 149 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 140 185 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 195 185 50 14 WS_TABSTOP
END
DIALOG 131 "One-Line Device Plan View Blocks" 520 240 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 298 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 352 7 50 14 WS_TABSTOP
  button 1051 "&New" 407 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 461 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 506 186 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 205 219 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 260 219 50 14 WS_TABSTOP
END
DIALOG 132 "One-Line Device Schedule Blocks" 420 300 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1053 "Move &Up" 198 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 252 7 50 14 WS_TABSTOP
  button 1051 "&New" 307 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 361 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 406 246 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 155 279 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 210 279 50 14 WS_TABSTOP
END
DIALOG 133 "Switch Blocks" 360 265 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 141 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 195 7 50 14 WS_TABSTOP
  button 1051 "&New" 250 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 303 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 346 211 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 128 244 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 182 244 50 14 WS_TABSTOP
END
DIALOG 146 "One-Line Device Diagram Blocks" 480 240 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 258 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 312 7 50 14 WS_TABSTOP
  button 1051 "&New" 367 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 421 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 466 186 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 185 219 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 240 219 50 14 WS_TABSTOP
END
DIALOG 150 "Low Voltage Device Blocks" 340 164 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1083 "&Sort" 7 7 50 14 WS_TABSTOP
  button 1053 "Move &Up" 116 7 50 14 WS_TABSTOP
  button 1054 "Move Do&wn" 170 7 50 14 WS_TABSTOP
  button 1051 "&New" 224 7 50 14 WS_TABSTOP
  button 1052 "&Delete" 277 7 50 14 WS_TABSTOP
  grid 1048 "" 7 27 320 110 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 116 143 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 171 143 50 14 WS_TABSTOP
END

# Cable tray and conduit groups: OK and Cancel have ids of their own, and the conduit dialog's
# buttons other numbers than the cable tray dialog's.
DIALOG 2006 "Cable Tray Group" 330 206 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  grid 1048 "" 7 7 260 170 WS_TABSTOP|WS_BORDER
  button 1038 "&New" 273 7 50 14 WS_TABSTOP
  button 1039 "&Delete" 273 25 50 14 WS_TABSTOP
  button 1040 "Move &Up" 273 49 50 14 WS_TABSTOP
  button 1041 "Move Do&wn" 273 67 50 14 WS_TABSTOP
  button 1023 "&OK" 83 185 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 1024 "&Cancel" 141 185 50 14 WS_TABSTOP
END
DIALOG 2005 "Conduit 3D Group" 330 206 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  grid 1048 "" 7 7 260 170 WS_TABSTOP|WS_BORDER
  button 1107 "&New" 273 7 50 14 WS_TABSTOP
  button 1108 "&Delete" 273 25 50 14 WS_TABSTOP
  button 1109 "Move &Up" 273 49 50 14 WS_TABSTOP
  button 1110 "Move Do&wn" 273 67 50 14 WS_TABSTOP
  button 1023 "&OK" 83 185 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 1024 "&Cancel" 141 185 50 14 WS_TABSTOP
END

# Wire sizing
DIALOG 141 "Wire Sizing" 622 441 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU
  button 1055 "Move Up" 7 7 40 14 WS_TABSTOP
  button 1056 "Move Down" 50 7 45 14 WS_TABSTOP
  button 1077 "New Option" 98 7 48 14 WS_TABSTOP
  button 1079 "Delete Option" 149 7 52 14 WS_TABSTOP
  grid 1104 "" 7 25 194 180 WS_TABSTOP|WS_BORDER
  button 1080 "New Wire Size" 210 7 55 14 WS_TABSTOP
  button 1081 "Delete Wire Size" 268 7 62 14 WS_TABSTOP
  button 1086 "Undo Wire Size Changes" 333 7 80 14 WS_TABSTOP
  grid 1105 "" 210 25 203 180 WS_TABSTOP|WS_BORDER
  button 1082 "New Raceway Size" 420 7 64 14 WS_TABSTOP
  button 1083 "Delete Raceway Size" 487 7 64 14 WS_TABSTOP
  button 1087 "Undo Raceway Changes" 554 7 61 14 WS_TABSTOP
  grid 1106 "" 420 25 195 180 WS_TABSTOP|WS_BORDER
  button 1053 "Move Up" 285 211 40 14 WS_TABSTOP
  button 1054 "Move Down" 328 211 45 14 WS_TABSTOP
  button 1084 "New Breaker" 376 211 50 14 WS_TABSTOP
  button 1085 "Delete Breaker" 429 211 56 14 WS_TABSTOP
  button 1088 "Undo Breaker Changes" 488 211 127 14 WS_TABSTOP
  grid 1107 "" 7 229 608 184 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 256 420 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 316 420 50 14 WS_TABSTOP
END
DIALOG 147 "New Wire Sizing Option" 247 138 FONT 8 "MS Shell Dlg" STYLE DS_MODALFRAME|WS_CAPTION|WS_SYSMENU
  static -1 "&New Wire Sizing Option Name:" 7 9 105 8
  edit 1018 "" 115 7 125 12 ES_AUTOHSCROLL|WS_BORDER|WS_TABSTOP
  static -1 "&Copy Sizing Information from this Option" 7 26 233 8
  listbox 1013 "" 7 36 233 75 WS_VSCROLL|WS_BORDER|WS_TABSTOP
  button 1 "&OK" 66 117 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 130 117 50 14 WS_TABSTOP
END

# Options
DIALOG 145 "Quorvane Electrical Options" 489 302 FONT 8 "MS Shell Dlg" STYLE WS_THICKFRAME|WS_CAPTION|WS_SYSMENU|WS_POPUP
  grid 1048 "" 7 7 474 268 WS_TABSTOP|WS_BORDER
  button 1 "&OK" 191 281 50 14 BS_DEFPUSHBUTTON|WS_TABSTOP
  button 2 "&Cancel" 247 281 50 14 WS_TABSTOP
END

ICON 153 "qvelec.ico"
)";

// Nothing refers to this object by name; what counts is that it is constructed when the module's
// static objects are initialized and destroyed when they are torn down. The text it receives is a
// literal behind a constant pointer, so it is ready before any constructor runs. Everything in
// here has internal linkage, so a linker that takes this from a static library finds no symbol
// that needs it and leaves it out, and the dialogs with it, unless told to take the whole library.
const qv::ui::ResourceRegistration kRegistration("qvelec", nullptr, kModuleResources);

}  // namespace
