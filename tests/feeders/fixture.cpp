/*
 * Defines the runtime class members that the feeder tests' device declares.
 */
#include "fixture.h"

ACRX_DXF_DEFINE_MEMBERS(FeederTestDevice, oneLineDevice, "QV_FEEDERTESTDEVICE",
                        "\"feederTestDevice\"")
