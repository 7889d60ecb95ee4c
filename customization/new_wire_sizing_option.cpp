// The New Wire Sizing Option dialog: a name for the new option and the option it copies.
#include "customization/wire_sizing_dialog.h"

#include "platform/ui/dialog_check.h"
#include "platform/ui/msgbox.h"

namespace {
constexpr const char* kCaption = "Quorvane Electrical";
}

// The grid pointer is only read and never freed here. It may be null, as in the registration
// below, and the copy list then stays empty.
CNewWireSizingOption::CNewWireSizingOption(CGridCtrl* optionsGrid, CWnd* parent)
    : CDialog(IDD_NEW_WIRE_SIZING_OPTION, parent), pOptionsGrid(optionsGrid) {
    onButtonClicked(IDOK, [this] { OnButtonOk(); });
}

CNewWireSizingOption::~CNewWireSizingOption() = default;

void CNewWireSizingOption::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_NEW_OPTION_NAME, nameEdit);
    DDX_Control(dx, IDC_NEW_OPTION_COPY_FROM, optionList);
}

BOOL CNewWireSizingOption::OnInitDialog() {
    CDialog::OnInitDialog();
    // Row 0 is the header, so names start at row 1; in an unsorted list, entry 0 then stands for
    // grid row 1 and entry 2 for row 3.
    for (int row = 1; pOptionsGrid && row < pOptionsGrid->GetRowCount(); ++row)
        optionList.AddString(pOptionsGrid->GetItemText(row, 2));
    optionList.SetCurSel(0);
    // The focus is placed here, so the function returns FALSE; with TRUE the framework would set
    // the focus itself.
    GotoDlgCtrl(&nameEdit);
    return FALSE;
}

void CNewWireSizingOption::OnButtonOk() {
    nCopyFromIndex = optionList.GetCurSel();
    CString name;
    nameEdit.GetWindowText(name);
    // Trimming comes before both checks, so a name made of blanks counts as empty, and a name with
    // a trailing blank clashes with the same name without it.
    name.Trim();
    sOptionName = name;
    if (name.IsEmpty()) {
        MessageBox("A name is required to create a new wire sizing option.", kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        GotoDlgCtrl(&nameEdit);
        return;
    }
    if (optionList.FindStringExact(-1, name) >= 0) {
        MessageBox("A wire SizingOption option with that name already exists.", kCaption,
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CDialog::OnOK();
}

void CNewWireSizingOption::OnDestroy() {
    CDialog::OnOK();
    CDialog::OnDestroy();
}

const CRuntimeClass CNewWireSizingOption::runtimeClass = CRuntimeClass::make<CNewWireSizingOption>(
    "CNewWireSizingOption", &CDialog::runtimeClass, false);

namespace {
const qv::ui::DialogClassRegistration kRegisterNewOption("CNewWireSizingOption", [] {
    return std::unique_ptr<CDialog>(new CNewWireSizingOption(nullptr, nullptr));
});
}  // namespace
