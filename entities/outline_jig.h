// The drag sequence shared by the room and the lighting-group jigs: the user picks the outline
// points (each new point is dragged as vertex 0, so the outline holds the picks in reverse
// order), then drags the label. The entity is the jig's until it is appended to model space;
// the jig then keeps a fresh one, so that it never deletes what the drawing holds.
#pragma once

#include "platform/geom/point2d.h"
#include "platform/host/jig.h"

template <class Entity>
class OutlineJig : public AcEdJig {
  public:
    explicit OutlineJig(int index) : entity_(new Entity()), index_(index) {}
    ~OutlineJig() override { delete entity_; }

    DragStatus sampler() override {
        int controls = kNullResponseAccepted;
        if (vertexMode_ && !firstPoint_)
            controls |= kGovernedByOrthoMode;
        setUserInputControls(static_cast<UserInputControls>(controls));
        AcGePoint3d point;
        DragStatus status = acquirePoint(point);
        AcGePoint2d sampled(point.x, point.y);
        if (sampled == last_ && status == kNormal)
            return kNoChange;
        last_ = sampled;
        return status;
    }

    Adesk::Boolean update() override {
        if (vertexMode_)
            entity_->outlineForWrite().setAt(0, last_);
        else
            entity_->setLabelLocation(last_);
        return Adesk::kTrue;
    }

    AcDbEntity* entity() const override { return entity_; }

  protected:
    // The outline's points until Enter, then the entity takes the index and the label is
    // dragged from then on. False on a cancel or on Enter at the first point.
    bool dragOutline(const char* firstPrompt, const char* nextPrompt) {
        setDispPrompt("%s", firstPrompt);
        for (;;) {
            entity_->outlineForWrite().insertAt(0, AcGePoint2d(0.0, 0.0));
            DragStatus status = drag();
            if (status == kCancel)
                return false;
            if (status == kNull)
                break;
            firstPoint_ = false;
            setDispPrompt("%s", nextPrompt);
        }
        if (firstPoint_)
            return false;
        entity_->outlineForWrite().removeAt(0);  // the point being dragged when Enter was pressed
        entity_->setIndex(index_);
        vertexMode_ = false;
        return true;
    }

    // False on a cancel.
    bool dragLabel(const char* prompt) {
        setDispPrompt("%s", prompt);
        return drag() != kCancel;
    }

    // After the entity was appended to model space and is done with: it is closed and the jig
    // starts on a new one.
    void handOver() {
        entity_->close();
        entity_ = new Entity();
    }

    Entity* entity_;

  private:
    int index_;
    AcGePoint2d last_{0.0, 0.0};
    bool vertexMode_ = true;
    bool firstPoint_ = true;
};
