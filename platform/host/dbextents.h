// The box that an entity occupies in world coordinates.
#pragma once

#include <algorithm>
#include <limits>

#include "platform/geom/matrix3d.h"
#include "platform/geom/point3d.h"

class AcDbExtents {
public:
    AcDbExtents() = default;
    AcDbExtents(const AcGePoint3d& min, const AcGePoint3d& max) : min_(min), max_(max), empty_(false) {}

    const AcGePoint3d& minPoint() const { return min_; }
    const AcGePoint3d& maxPoint() const { return max_; }
    bool isEmpty() const { return empty_; }
    void set(const AcGePoint3d& min, const AcGePoint3d& max) {
        min_ = min;
        max_ = max;
        empty_ = false;
    }
    void addPoint(const AcGePoint3d& p) {
        if (empty_) {
            min_ = max_ = p;
            empty_ = false;
            return;
        }
        min_.set(std::min(min_.x, p.x), std::min(min_.y, p.y), std::min(min_.z, p.z));
        max_.set(std::max(max_.x, p.x), std::max(max_.y, p.y), std::max(max_.z, p.z));
    }
    void addExt(const AcDbExtents& other) {
        if (other.empty_) return;
        addPoint(other.min_);
        addPoint(other.max_);
    }
    // The box around the eight transformed corners.
    void transformBy(const AcGeMatrix3d& m) {
        if (empty_) return;
        AcDbExtents out;
        for (int i = 0; i < 8; ++i) {
            AcGePoint3d c((i & 1) ? max_.x : min_.x, (i & 2) ? max_.y : min_.y,
                          (i & 4) ? max_.z : min_.z);
            out.addPoint(c.transformBy(m));
        }
        *this = out;
    }

private:
    AcGePoint3d min_;
    AcGePoint3d max_;
    bool empty_ = true;
};
