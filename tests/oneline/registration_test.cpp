// Registration of the one-line classes and of the one-line LISP table.
#include "fixture.h"
#include "host/lisp_table.h"
#include "platform/host/adslisp.h"

namespace {

class Registration : public OneLineTest {};

TEST_F(Registration, ClassesRegisterOnceAndAnotherClassOfTheNameStopsTheHost) {
    // The descriptor is kept to show below that a second rxInit leaves the registered class in
    // place.
    AcRxClass* device = oneLineDevice::desc();
    ASSERT_NE(device, nullptr);
    oneLineDevice::rxInit();  // this very class again: nothing happens
    EXPECT_EQ(acrxClassDictionary->classAt("oneLineDevice"), device);
    EXPECT_STREQ(device->dxfName(), "QV_ELECONELINEDEVICE");
    EXPECT_STREQ(device->appName(), "\"qv_elec-oneLineDevice|Quorvane Software|www.quorvane.com\"");
    EXPECT_EQ(device->proxyFlags(), 1);
    EXPECT_TRUE(oneLinePanel::desc()->isDerivedFrom(device));
    oneLinePanel panel;
    EXPECT_TRUE(panel.isKindOf(device)) << "panels count as devices";

    // Derived classes are unregistered before their base class and registered again after it.
    oneLinePanel::rxUninit();
    oneLineBlock::rxUninit();
    oneLineDevice::rxUninit();
    // A foreign class now holds the name, so rxInit has to throw instead of adopting it. It must
    // be deleted again before the real classes can return.
    AcRxClass* stranger = newAcRxClass("oneLineDevice", "AcDbEntity");
    EXPECT_THROW(oneLineDevice::rxInit(), AcRxAbort);
    deleteAcRxClass(stranger);
    oneLineDevice::rxInit();
    oneLineBlock::rxInit();
    oneLinePanel::rxInit();
    // The classes are back in place for the tests that run after this one.
    EXPECT_NE(oneLineDevice::desc(), nullptr);
}

TEST_F(Registration, TheTableTakesTheCodesAfterTheMainTableAtEveryLoad) {
    // The second pass stands for another load and must give the same codes, not a further block
    // after the first.
    for (int load = 0; load < 2; ++load) {
        registerMainLispTable();
        registerOneLineDiagramFunctions();
        auto first = qv::lisp::findExternal("qv_elec-oneLineDiagram-insertBlock");
        auto last = qv::lisp::findExternal("qv_elec-oneLineDiagram-doubleFeederWidth");
        ASSERT_TRUE(first && last);
        EXPECT_EQ(first->code, 59);
        EXPECT_EQ(last->code, 96);
        EXPECT_EQ(qv::lisp::findExternal("qv_elec-oneLineDiagram-getBlockName")->code, 95);
        // Functions without the one-line prefix must keep below 59, so no code is used by both
        // tables.
        for (const auto& function : qv::lisp::externals())
            if (function.name.rfind("qv_elec-oneLineDiagram-", 0) != 0)
                EXPECT_LT(function.code, 59) << function.name;
    }
    // Codes 59 to 96 inclusive make 38 entries.
    EXPECT_EQ(getOneLineLispTable().size, 38);
}

}  // namespace
