// Building and reading the one-dimensional VARIANT arrays of the project database object (row
// transfers, row arrays, field-definition arrays, parameter lists).
#pragma once

#include <vector>

#include "platform/ui/cstring.h"
#include "platform/ui/variant.h"

namespace qv::projectdb {

VARIANT textVariant(const CString& text);
// A VARIANT holding a one-dimensional SAFEARRAY of VARIANT, lower bound 0, of these elements.
VARIANT makeArray(std::vector<VARIANT> elements);

// A read-only view of a one-dimensional VARIANT array, indexed from its own lower bound.
class ArrayView {
public:
    explicit ArrayView(const VARIANT& v);
    bool valid() const { return array_ != nullptr; }
    LONG lower() const { return lower_; }
    LONG upper() const { return upper_; }
    const VARIANT& at(LONG i) const;

private:
    const SAFEARRAY* array_ = nullptr;
    LONG lower_ = 0;
    LONG upper_ = -1;
};

}  // namespace qv::projectdb
