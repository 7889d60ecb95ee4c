/*
 * Wraps texts and element lists as VARIANTs and reads such arrays back through a view that only
 * borrows the array, so the VARIANT must outlive the view.
 */
#include "database/ProjectDatabaseRows.h"

namespace qv::projectdb {

VARIANT textVariant(const CString& text) {
    VARIANT v;
    v.vt = VT_BSTR;
    v.bstrVal = text;
    return v;
}

VARIANT makeArray(std::vector<VARIANT> elements) {
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 0);
    // The size is taken before the move empties elements; three elements give bounds 0 to 2.
    array->bounds[0].cElements = static_cast<ULONG>(elements.size());
    array->data = std::move(elements);
    VARIANT v;
    v.vt = VT_ARRAY | VT_VARIANT;
    v.parray = array;
    return v;
}

ArrayView::ArrayView(const VARIANT& v) {
    // Anything else leaves the bounds at 0 and -1, so a loop over them does not run.
    if (!(v.vt & VT_ARRAY) || !v.parray || SafeArrayGetDim(v.parray) != 1) return;
    array_ = v.parray;
    SafeArrayGetLBound(array_, 1, &lower_);
    SafeArrayGetUBound(array_, 1, &upper_);
}

const VARIANT& ArrayView::at(LONG i) const {
    // No range check is made; with a lower bound of 1, index 1 reads slot 0.
    return array_->data[static_cast<std::size_t>(i - lower_)];
}

}  // namespace qv::projectdb
