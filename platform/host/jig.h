// The host's drag jig. A jig shows its prompt and lets the user drag an entity: the host calls
// sampler() for each input, update() when the sampler reports a change, and then draws entity()
// (through its world draw) when update returned true.
//
// Here the input comes from the scripted input queue. One drag takes answers until the user
// picks, presses Enter or cancels:
//   point answer with the text "drag"  the cursor moved there: sampler, update, and drag on
//   point answer                        the pick: sampler, update; drag returns the status
//   Enter                               kNull when the controls accept a null response,
//                                       otherwise it is ignored
//   Cancel, empty queue                 kCancel
// Points are typed in user coordinates; acquirePoint gives them in world coordinates.
#pragma once

#include <string>

#include "platform/geom/point3d.h"
#include "platform/host/dbcore.h"

class AcDbEntity;

class AcEdJig {
  public:
    enum DragStatus {
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
    };

    AcEdJig() = default;
    virtual ~AcEdJig() = default;
    AcEdJig(const AcEdJig&) = delete;
    AcEdJig& operator=(const AcEdJig&) = delete;

    // Runs one drag: shows the display prompt and returns the status of the last sample.
    DragStatus drag();
    virtual DragStatus sampler() = 0;
    virtual Adesk::Boolean update() = 0;
    virtual AcDbEntity* entity() const = 0;

    const char* dispPrompt() const { return prompt_.c_str(); }
    // printf-style.
    void setDispPrompt(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Takes the next answer as a point (world coordinates). With a base point the host shows
    // a rubber band from it; ortho mode (system variable ORTHOMODE "1" with
    // kGovernedByOrthoMode) keeps the point on the horizontal or vertical through the base
    // point, or through the last point when there is no base point.
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);

    UserInputControls userInputControls() const { return controls_; }
    void setUserInputControls(UserInputControls controls) { controls_ = controls; }

  private:
    DragStatus acquire(AcGePoint3d& point, const AcGePoint3d* basePoint);
    std::string prompt_;
    UserInputControls controls_ = static_cast<UserInputControls>(0);
    bool motion_ = false;  // the answer being sampled is a cursor motion, not a pick
};
