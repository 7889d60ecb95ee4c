# The tables of the project database, each described once.
#
# generate.py reads this file and writes, for every table, its row class (tblXxx.h and tblXxx.cpp
# beside this file), the project schema (project_schema.cpp) and the test probes
# (tests/tables/probes_generated.cpp). Edit the descriptions here and run
#     python3 database/tables/generate.py
# from the top of the tree; the generated files are committed.
#
# A table: table(name, ctor=..., ops=..., indexes=..., finders=..., schema_only=..., declare=...,
#                columns=<one line per column>)
# - ctor: 1 for the constructor (CProjectDatabase*), 2 for (bool bMasterDb, CProjectDatabase*).
#   An object built with bMasterDb true never writes the master-link columns (ixMasterDatabase,
#   iMasterDatabaseIndex).
# - ops: the row operations beyond ClearDirty, LoadRow and FindByIx, which every class has:
#   SetCurrentIndex MoveFirst MoveNext MoveLast IsEOF IsBOF AddNew Edit Update Delete
#   GetFieldValue.
# - indexes: further single-column indexes the class walks by (SetCurrentIndex); the primary-key
#   index is always named after the key column, the first column.
# - finders: (index, "key columns", flags...) for FindBy + the index name with its first letter
#   upper-cased; one key column seeks with one key part, two with two. Flag "unique" makes the
#   index unique; flag "hand" means the finder's body is written by hand.
# - schema_only: columns of the table that the class does not hold ("name type [null]", comma
#   separated), which other code reaches by SQL.
# - declare: hand-written members of the class, defined in a hand-written source beside it.
# - columns: one line per column in table order: name, type (long, double, text, bool), flags:
#     null      the column may be NULL: a NULL flag member follows it, and its getter is
#               bool Get<Column>(T& out), false when NULL
#     set       the column has a setter, Set<Column>, which marks it dirty (and clears its NULL
#               flag)
#     setnull   the column has a NULL setter, SetNull<Column>
#     emptyget  the getter returns the text itself, an empty text when NULL
#     keepnull  the setter leaves the NULL flag alone and Update writes the value, never NULL

# generate.py runs this file with `table` defined; nothing here runs on its own.

table("tblRoomL", ctor=1, declare=[
        "bool FindFloor();",
        "bool FindRoomType();",
        "CString GetDescription();",
        "double GetFootCandles();",
        "double GetLightingPowerDensity();",
        "CString GetIlluminanceCategory();",
        "double GetCeilingReflection();",
        "double GetWallReflection();",
        "double GetFloorReflection();",
        "double GetDirtDepreciation();",
        "double GetWorkspaceHeight();",
        "double GetCeilingHeightFeet();",
        "double GetRCRAtHeight(double ceilingHeight);",
        "double GetRCR();",
    ], columns="""
    ixRoomL            long
    ixRoomS            long
    ixFloor            long
    sNumber            text
    sDescription       text   null
    dCeilingHeight     double null
    sDesignNote        text   null
    dFootCandles       double null
    dCeilingReflection double null
    dWallReflection    double null
    dFloorReflection   double null
    dPerimeter         double
    dDirtDepreciation  double null
    dLabelX            double null
    dLabelY            double null
    dArea              double
    dWorkspaceHeight   double null
    dLeaderEndX        double null
    dLeaderEndY        double null
    dLeaderKinkX       double null
    dLeaderKinkY       double null
    ixHVACRoomL        long   null
    ixPlumbRoomL       long   null
""")

table("tblRoomS", ctor=2, ops="SetCurrentIndex", columns="""
    ixRoomS               long
    sDescription          text
    sDesignNote           text   null
    dFootCandles          double
    dCeilingReflection    double
    dWallReflection       double
    dFloorReflection      double
    dDirtDepreciation     double
    dWorkspaceHeight      double
    ixMasterDatabase      long   null
    iMasterDatabaseIndex  long   null
    dLightingPowerDensity double
    sIlluminanceCategory  text
    ixHVACRoomS           long   null
    ixPlumbRoomS          long   null
""")

table("tblFloor", ctor=1, ops="SetCurrentIndex", columns="""
    ixFloor             long
    sDescription        text
    dElevation          double
    dCeilingHeight      double
    dFloorToFloorHeight double
    ixHVACFloor         long   null
    ixPlumbFloor        long   null
""")

table("tblLtgGroup", ctor=1, ops="Edit Update", columns="""
    ixLtgGroup            long
    sName                 text
    iNumber               long
    ixRoomL               long   null set setnull
    bSubtractAreaFromRoom bool
    dArea                 double null set setnull
    dLength               double null set setnull
    dHeight               double null
    dMountingHeight       double null
    dThrowDistance        double null
    sIlluminanceCategory  text   null
    dLightingPowerDensity double null
    dLabelX               double null set
    dLabelY               double null set
    dLeaderEndX           double null set setnull
    dLeaderEndY           double null set setnull
    dLeaderKinkX          double null set setnull
    dLeaderKinkY          double null set setnull
""")

table("tblLtgGroupBoundary", ctor=1, ops="MoveNext IsEOF AddNew Edit Update", finders=[('ixLtgGroupBoundaryOrder', 'ixLtgGroup iNumber')], columns="""
    ixLtgGroupBoundary long
    ixLtgGroup         long   set
    iNumber            long   set
    dX                 double set
    dY                 double set
""")

table("tblWireSize", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext MoveLast IsEOF AddNew Edit Update Delete", indexes=['dArea'], columns="""
    ixWireSize           long
    dArea                double set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sScheduleDescription text   set
    sDescription         text   set
""")

table("tblWireSizingOption", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF AddNew Edit Update Delete", indexes=['iSortOrder'], columns="""
    ixWireSizingOption   long
    sDescription         text   set
    iSortOrder           long   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
""")

table("tblWireSizingStandard", ctor=1, ops="AddNew Edit Update", finders=[('ixBreaker_Option', 'ixBreaker ixWireSizingOption')], columns="""
    ixWireSizingStandard long
    ixBreaker            long   set
    ixWireSizingOption   long   set
    bStandardBranch      bool   set
    bEquipmentBranch     bool   set
    bStandardFeeder      bool   set
    bIncludeConduit      bool   set
""")

table("tblConduitStandard", ctor=1, ops="AddNew Edit Update", finders=[('ixConduit_Option', 'ixConduit ixWireSizingOption')], columns="""
    ixConduitStandard  long
    ixConduit          long   set
    ixWireSizingOption long   set
    bStandardBranch    bool   set
    bStandardFeeder    bool   set
""")

table("tblGlobal", ctor=1, ops="AddNew Edit Update", finders=[('sKey', 'sKey', 'unique')], columns="""
    ixGlobal long
    sKey     text   set
    bNumeric bool   set
    sText    text   null set
    dNumber  double null set
""")

table("tblLayer", ctor=2, columns="""
    ixLayer              long
    sName                text
    bRGBColor            bool
    iColor               long   null
    iRed                 long   null
    iGreen               long   null
    iBlue                long   null
    sLinetype            text
    bPlot                bool
    sLineweight          text   null
    sPlotstyle           text   null
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
""")

table("tblLayerKey", ctor=2, finders=[('isxLayerSystemKey', 'ixLayerSystem sKey', 'hand')], columns="""
    ixLayerKey           long
    ixLayerSystem        long   null
    ixLayer              long
    sKey                 text
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
""")

table("tblLayerSystem", ctor=2, columns="""
    ixLayerSystem        long
    sDescription         text
    iSortOrder           long
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    bDefault             bool
    sLayerPrefix         text
    sLayerSuffix         text
""")

table("tblTextStyle", ctor=2, finders=[('sKey', 'sKey')], columns="""
    ixTextStyle          long
    sKey                 text
    sStyleName           text   null
    dHeight              double null
    dScaleFactor         double null
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
""")

table("tblPanel", ctor=1, ops="GetFieldValue", declare=[
        "static CString GetPanelTypeName(long iPanelType, long iSubType);",
        "// The panels fed from panel ixPanel, or the tops of the feed tree when ixPanel is below 1,",
        "// in the order of their descriptions; from the current project's database (or db).",
        "static bool GetFedPanelList(long ixPanel, std::vector<long>& panels);",
        "static bool GetFedPanelList(CProjectDatabase* db, long ixPanel, std::vector<long>& panels);",
    ], columns="""
    ixPanel                    long
    sDescription               text
    ixRoomL                    long   null
    bSelectDwgWithKVA          bool
    ixDwgPanel                 long
    dDimX                      long   null
    dDimY                      long   null
    dDimAccess                 long   null
    iPanelType                 long
    iSubType                   long   null
    iPoles                     long   null
    iTaps                      long   null
    dKW                        double null
    dPowerFactor               double null
    dKVA                       double null
    dInputKVA                  double null
    dEfficiency                double null
    iCircuitOffset             long
    sLocation                  text
    MOUNTG                     text
    VOLTS                      text
    iBusAmps                   long
    iOtherBusAmps              long   null
    sNeutral                   text
    bIGBus                     bool
    LUGS                       text
    ixBreakerMain              long   null
    AIC                        text
    FAULT_PN                   long   null
    FAULT_XP                   long   null
    SEC_LENGTH1                double null
    SEC_LENGTH2                double null
    dXFMRKva                   double null
    sPrimaryVolts              text   null
    bXFMRKRated                bool   null
    LTG_CON                    double
    LTG_CAL                    double
    LAR_CON                    double
    LAR_CAL                    double
    MTR_CON                    double
    MTR_CAL                    double
    REC_CON                    double
    REC_CAL                    double
    CON_CON                    double
    CON_CAL                    double
    HTG_CON                    double
    HTG_CAL                    double
    NON_CON                    double
    NON_CAL                    double
    KIT_CON                    double
    KIT_CAL                    double
    DIV_CON                    double
    DIV_CAL                    double
    LT1_CON                    double
    LT1_CAL                    double
    LT2_CON                    double
    LT2_CAL                    double
    KVA_CON                    double
    KVA_CAL                    double
    PHA_AMP                    double
    PHB_AMP                    double
    PHC_AMP                    double
    NOTE1                      text   null
    NOTE2                      text   null
    dX                         double null
    dY                         double null
    dZ                         double null
    bMirrored                  bool   null
    dRotation                  double null
    XFMR_Z                     double null
    ixLayerSystem              long
    ixDwgPanSch                long   null
    bFeeder1                   bool
    ixUpCircuit1               long   null
    sUpPanDesc1                text   null
    bSizeOCPManually1          bool   null
    ixFdrBreaker1              long   null
    ixFdrAmps1                 long   null
    iFdrNeutral1               long   null
    ixFdrNeutralWireSize1      long   null
    iFdrGround1                long   null
    ixFdrGroundWireSize1       long   null
    bFdrIG1                    bool   null
    ixFdrConduit1              long   null
    sFdrWireDescription1       text   null
    dVoltageDrop1              double
    bConduitFixed1             bool
    bFeeder2                   bool
    ixUpCircuit2               long   null
    sUpPanDesc2                text   null
    bSizeOCPManually2          bool   null
    ixFdrBreaker2              long   null
    ixFdrAmps2                 long   null
    iFdrNeutral2               long   null
    ixFdrNeutralWireSize2      long   null
    iFdrGround2                long   null
    ixFdrGroundWireSize2       long   null
    bFdrIG2                    bool   null
    ixFdrConduit2              long   null
    sFdrWireDescription2       text   null
    dVoltageDrop2              double
    bConduitFixed2             long   null
    iMCCSections               long   null
    dMCCSectionHeight          double null
    dDimZ                      long   null
    bShowInFaultSchedule       bool
    bShowInFeederSchedule      bool
    bShowInVoltageDropSchedule bool
    bShowInOneLineDiagram      bool
    XFMR_XR                    double null
    dFaultX                    double null
    dFaultR                    double null
    dFaultXRRatio              double null
    dFaultZ                    double null
    dFaultXXFMRPrimary         double null
    dFaultRXFMRPrimary         double null
    dFaultXRRatioXFMRPrimary   double null
    dFaultZXFMRPrimary         double null
    bFaultIgnoreFeeder         long   null
    dFaultTotalMotor           double null
    dDirectMotorKVA            double null
    dKva3Phase                 double
    dKva3PhaseNon              double
    dKvaToPhaseA               double
    dKvaToNeutralA             double
    dKvaToPhaseNonA            double
    dKvaToNeutralNonA          double
    dKvaToPhaseB               double
    dKvaToNeutralB             double
    dKvaToPhaseNonB            double
    dKvaToNeutralNonB          double
    dKvaToPhaseC               double
    dKvaToNeutralC             double
    dKvaToPhaseNonC            double
    dKvaToNeutralNonC          double
""")

table("tblPanelInsertion", ctor=1, schema_only="iAlignmentPointArea long", columns="""
    ixPanelInsertion      long
    ixPanel               long
    sDrawing              text
    iAlignmentPointNumber long
""")

table("tblCircuit", ctor=1, ops="GetFieldValue", schema_only="iOddEven long null", declare=[
        "CString GetCircuitNumberText() const;",
        "// Panel name, separator and number text; seeks the circuit's panel with the current",
        "// project's shared tblPanel object (or with panels).",
        "CString GetFullCircuitName();",
        "CString GetFullCircuitName(tblPanel* panels);",
        "// Amperes of the circuit's breaker, \"/\" and the poles; seeks the breaker with the current",
        "// project's shared tblBreaker object (or with breakers).",
        "CString GetBreakerText();",
        "CString GetBreakerText(tblBreaker* breakers);",
    ], columns="""
    ixCircuit         long
    ixPanel           long
    bBreakerFixed     bool
    ixBreaker         long   null
    KVA_CON           double
    HR_CIR            text   null
    bHrWiresFixed     bool
    HR_WIRES          text   null
    sHrNote           text   null
    ixFrameSize       long   null
    bWireBreakerFixed bool
    ixWireBreaker     long   null
    bConduitFixed     bool
    ixConduit         long   null
    GND               text
    ISO_GND           text
    iCirNum           long
    bIsTap            bool
    bIsFuse           bool
    sFirstPhase       text   null
    VOLTS             text   null
    iPoles            long   null
    WIRES             text   null
    AMPS_CAL          double null
    PHA_AMP           double
    PHB_AMP           double
    PHC_AMP           double
    LTG_CON           double
    LTG_CAL           double
    LAR_CON           double
    LAR_CAL           double
    MTR_CON           double
    MTR_CAL           double
    REC_CON           double
    REC_CAL           double
    CON_CON           double
    CON_CAL           double
    HTG_CON           double
    HTG_CAL           double
    NON_CON           double
    NON_CAL           double
    KIT_CON           double
    KIT_CAL           double
    DIV_CON           double
    DIV_CAL           double
    PCT_VD            double null
    HRDEV_TYPE        text   null
    HRDEV_TAG         long   null
    LTG_FIXED         double
    LAR_FIXED         double
    MTR_FIXED         double
    REC_FIXED         double
    CON_FIXED         double
    HTG_FIXED         double
    NON_FIXED         double
    KIT_FIXED         double
    DIV_FIXED         double
    KIT_DIV_FIXED     double
    DIV_DIV_FIXED     double
    CU_AL             text   null
    LT1_CON           double
    LT1_CAL           double
    LT1_FIXED         double
    LT1_FIXED_CAL     double
    LT2_CON           double
    LT2_CAL           double
    LT2_FIXED         double
    LT2_FIXED_CAL     double
    UNDERGROUND       bool
    bShuntTrip        bool
    sNote1            text   null
    sNote2            text   null
    sNote3            text   null
    sStarterType      text   null
    sNema             text   null
    dHeight           double null
    iGround           long
    ixGroundWireSize  long   null
    iNeutral          long
    ixNeutralWireSize long   null
    sVDConduitLength  text
    dVDBuildingAngle  double
    dVDKvaTimesLength double
    dVDMaxDistance    double
    ixLayerSystem     long   null
    dKva3Phase        double
    dKva3PhaseNon     double
    dKvaToPhaseA      double
    dKvaToNeutralA    double
    dKvaToPhaseNonA   double
    dKvaToNeutralNonA double
    dKvaToPhaseB      double
    dKvaToNeutralB    double
    dKvaToPhaseNonB   double
    dKvaToNeutralNonB double
    dKvaToPhaseC      double
    dKvaToNeutralC    double
    dKvaToPhaseNonC   double
    dKvaToNeutralNonC double
    CIR_DESC_1        text   null
    CIR_DESC_2        text   null
    CIR_DESC_3        text   null
    CIR_DESC_FIXED_1  text   null
    CIR_DESC_FIXED_2  text   null
    CIR_DESC_FIXED_3  text   null
""")

table("tblBreaker", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext MoveLast IsEOF AddNew Edit Update Delete", indexes=['iSortOrder'], columns="""
    ixBreaker             long
    iAmps                 long   set
    sDescription          text   null set
    ixWireSize            long   set
    iParallelRuns         long   set
    ixMasterDatabase      long   null
    iMasterDatabaseIndex  long   null
    dX                    double set
    dR                    double set
    iSortOrder            long   set
    ixWireServiceGround   long   null set setnull
    ixWireEquipmentGround long   null set setnull
""")

table("tblEquL", ctor=1, ops="GetFieldValue", columns="""
    ixEquL                  long
    ixRoomL                 long   null
    ixDwgEqu                long
    ixCircuit1              long   null
    ixSwitchGroup1          long   null
    ixJbox                  long   null
    ixLayerSystem           long
    ixDiscLayerSystem       long   null
    EQU_CALLOUT             text
    V_P_W                   text
    LOAD_DES                text
    NEMA                    text
    GND                     text
    ISO_GND                 text
    dAmps                   double
    LT_DESC_1               text
    LT_CON_1                double
    LT_HP_1                 text
    LT_CAL_1                double
    LT_FAC_1                double
    LT_DESC_2               text
    LT_CON_2                double
    LT_HP_2                 text
    LT_CAL_2                double
    LT_FAC_2                double
    LT_DESC_3               text
    LT_CON_3                double
    LT_HP_3                 text
    LT_CAL_3                double
    LT_FAC_3                double
    LT_DESC_4               text
    LT_CON_4                double
    LT_HP_4                 text
    LT_CAL_4                double
    LT_FAC_4                double
    MCA                     double null
    MOCP                    double null
    D_NOTE                  text
    R_NOTE                  text
    dX                      double null
    dY                      double null
    dZ                      double null
    bMirrored               bool   null
    dRotation               double null
    dDiscX                  double null
    dDiscY                  double null
    bDisconnectMirrored     bool   null
    dDisconnectRotation     double null
    bInsertedOnDrawing      bool
    sDrawing                text   null
    bDeleted                bool
    bShowOnOneLine          bool
    bShowInSchedule         bool
    sSchNote1               text
    sSchNote2               text
    sSchNote3               text
    iAlignmentPointNumber   long   null
    dDiscZ                  long   null
    sLocation               text   null
    ixBreakerMCA            long   null
    ixBreakerMOCP           long   null
    dFLA                    double null
    sControlWiringBy        text   null
    sProvidedBy             text   null
    sInstalledBy            text   null
    sDescription            text   null
    sSheet                  text   null
    sDiscProvidedBy         text   null
    sDiscInstalledBy        text   null
    sDiscDescription        text   null
    sDiscSchNote1           text   null
    sDiscSchNote2           text   null
    sDiscSchNote3           text   null
    ixBreakerDiscFuse       long   null
    sDiscFuseType           text   null
    sStarterProvidedBy      text   null
    sStarterInstalledBy     text   null
    sStarterDescription     text   null
    sStarterSchNote1        text   null
    sStarterSchNote2        text   null
    sStarterSchNote3        text   null
    dStarterThermalOverload double null
    sStarterNemaSize        text   null
    sStarterNemaEnclosure   text   null
    sConduit                text   null
    dMCA                    double null
    dMOCP                   double null
    iID                     long
    ixEquSGroup             long   null
    iCircuitPhase1          long
""")

table("tblEquSGroup", ctor=1, columns="""
    ixEquSGroup   long
    sName         text
    orderBy       text
    bShowUnused   bool
    sScheduleNote text
""")

table("tblCableTray", ctor=1, columns="""
    ixCableTray           long
    ixCableTrayGroup      long
    ixLayerSystem         long
    iAlignmentPointNumber long
    iElbowType            long
    dWidth                double
    dDepth                double
    dX1                   double
    dY1                   double
    dZ1                   double
    dX2                   double
    dY2                   double
    dZ2                   double
    dHangerZ              double
    dHangerSize           double
    dHangerDepth          double
    dHangerSpacing        double
    dHangerStartOffset    double
    dHangerEndOffset      double
    dHeadLength2d         double
    dTailLength2d         double
    dHeadLength3d         double
    dTailLength3d         double
    dRadius               double
    sOffsetY              text
    sOffsetZ              text
    sDrawing              text
    iHangerType           long
    bDeleted              bool
""")

table("tblConduit3d", ctor=1, columns="""
    ixConduit3d           long
    ixConduit3dGroup      long
    ixLayerSystem         long
    iShape                long
    iAlignmentPointNumber long
    dWidth                double
    dDepth                double
    dX1                   double
    dY1                   double
    dZ1                   double
    dX2                   double
    dY2                   double
    dZ2                   double
    dHangerZ              double
    dHangerSize           double
    dHangerDepth          double
    dHangerSpacing        double
    dHangerStartOffset    double
    dHangerEndOffset      double
    dHeadLength2d         double
    dTailLength2d         double
    dHeadLength3d         double
    dTailLength3d         double
    dRadius               double null
    sOffsetY              text
    sOffsetZ              text
    sDrawing              text
    iHangerType           long
    bDeleted              bool
""")

table("tblCableTrayGroup", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixCableTrayGroup long
    sName            text   set
    iSortOrder       long   set
""")

table("tblConduit3dGroup", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixConduit3dGroup long
    sName            text   set
    iSortOrder       long   set
""")

table("tblConduit", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext MoveLast IsEOF AddNew Edit Update Delete", indexes=['dArea'], columns="""
    ixConduit            long
    dArea                double set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sDescription         text   set
""")

table("tblLtgL", ctor=1, columns="""
    ixLtgL                long
    ixLtgS                long
    ixRoomL               long   null
    ixCircuit1            long   null
    ixCircuit2            long   null
    ixSwitchGroup1        long   null
    ixSwitchGroup2        long   null
    ixJbox                long   null
    ixLayerSystem         long
    dX                    double
    dY                    double
    dZ                    double
    bMirrored             bool
    dRotation             double
    sDrawing              text
    TILT                  double null
    ROLL                  double null
    bDeleted              bool
    ixLtgGroup            long   null
    iExempt               long   null
    ixCircuit3            long   null
    ixSwitchGroup3        long   null
    bIsEgress             bool
    bIsOutdoor            bool
    iAlignmentPointNumber long
    iCircuitPhase1        long
    iCircuitPhase2        long
    iCircuitPhase3        long
""")

table("tblLtgS", ctor=2, columns="""
    ixLtgS               long
    ixDwgLtg             long
    LF_KEY               text
    sDescription         text
    MOUNTG               text
    MODEL_1              text
    MODEL_2              text
    MODEL_3              text
    V_P_W                text
    ARM                  double
    IES_FILE             text
    LOAD_DES1            text
    KVA1                 double
    sLamp1               text
    LUM_LAMP1            double
    LMP_DEPR1            double
    NO_LAMP1             double
    BALLAST1             text
    LOAD_DES2            text   null
    KVA2                 double null
    sLamp2               text   null
    LUM_LAMP2            double null
    LMP_DEPR2            double null
    NO_LAMP2             double null
    BALLAST2             text   null
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    bExempt              bool
    WATTS_LAMP1          double
    WATTS_LAMP2          double null
    sShortDescription    text
    LOAD_DES3            text   null
    KVA3                 double null
    sLamp3               text   null
    LUM_LAMP3            double null
    LMP_DEPR3            double null
    NO_LAMP3             double null
    BALLAST3             text   null
    WATTS_LAMP3          double null
    EGRESS_LUM_LAMP1     long   null
    EGRESS_LUM_LAMP2     long   null
    EGRESS_LUM_LAMP3     long   null
    bShowInSchedule      bool
    sSchNote1            text
    sSchNote2            text
    sSchNote3            text
""")

table("tblRecL", ctor=1, columns="""
    ixRecL                long
    ixRecS                long
    ixCircuit1            long   null
    ixCircuit2            long   null
    ixCircuit3            long   null
    ixCircuit4            long   null
    ixSwitchGroup1        long   null
    ixSwitchGroup2        long   null
    ixSwitchGroup3        long   null
    ixSwitchGroup4        long   null
    ixJbox                long   null
    ixRoomL               long   null
    D_NOTE                text   null
    R_NOTE                text   null
    MTG_HGT               text   null
    bUseSLoad1            bool
    LOAD_DES_1            text   null
    LT_DESC_1             text   null
    LT_CON_1              double null
    LT_CAL_1              double null
    LT_FAC_1              double null
    bUseSLoad2            bool
    LOAD_DES_2            text   null
    LT_DESC_2             text   null
    LT_CON_2              double null
    LT_CAL_2              double null
    LT_FAC_2              double null
    bUseSLoad3            bool
    LOAD_DES_3            text   null
    LT_DESC_3             text   null
    LT_CON_3              double null
    LT_CAL_3              double null
    LT_FAC_3              double null
    bUseSLoad4            bool
    LOAD_DES_4            text   null
    LT_DESC_4             text   null
    LT_CON_4              double null
    LT_CAL_4              double null
    LT_FAC_4              double null
    dX                    double
    dY                    double
    dZ                    double
    bMirrored             bool
    dRotation             double
    sDrawing              text
    ixLayerSystem         long
    bDeleted              bool
    iAlignmentPointNumber long
    iCircuitPhase1        long
    iCircuitPhase2        long
    iCircuitPhase3        long
    iCircuitPhase4        long
    d3DAngle              double
    d3DDistance           double
""")

table("tblRecS", ctor=2, columns="""
    ixRecS               long
    ixDwgRec             long
    REC_KEY              text
    NEMA                 text
    V_P_W                text
    D_NOTE               text
    R_NOTE               text
    MTG_HGT              text
    EXP_PRF              text
    WP                   text
    GFCI                 text
    GND                  text
    ISO_GND              text
    LOAD_DES_1           text
    LT_DESC_1            text
    LT_CON_1             double
    LT_CAL_1             double
    LT_FAC_1             double
    LOAD_DES_2           text   null
    LT_DESC_2            text   null
    LT_CON_2             double null
    LT_CAL_2             double null
    LT_FAC_2             double null
    LOAD_DES_3           text   null
    LT_DESC_3            text   null
    LT_CON_3             double null
    LT_CAL_3             double null
    LT_FAC_3             double null
    LOAD_DES_4           text   null
    LT_DESC_4            text   null
    LT_CON_4             double null
    LT_CAL_4             double null
    LT_FAC_4             double null
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    bShowInSchedule      bool
    sSchNote1            text
    sSchNote2            text
    sSchNote3            text
""")

table("tblDwgEqu", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgEqu               long
    iSortOrder             long   set
    sDescription           text   set
    sBlockName             text   set
    sNema                  text   set
    bToScale               bool   set
    bRotate                bool   set
    sDisconnectBlockName   text   null set setnull
    bRotateDisconnect      bool   null set
    ixMasterDatabase       long   null
    iMasterDatabaseIndex   long   null
    sBlockName3d           text   null set setnull
    sDisconnectBlockName3d text   null set setnull
""")

table("tblDwgJbox", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgJbox            long
    iSortOrder           long   set
    sDescription         text   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sBlockName3d         text   null set setnull
""")

table("tblDwgLtg", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgLtg             long
    iSortOrder           long   set
    sDescription         text   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sBlockName3d         text   null set setnull
""")

table("tblDwgLvd", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgLvd             long
    iSortOrder           long   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sDescription         text   set
    sBlockName3d         text   null set setnull
""")

table("tblDwgRec", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgRec             long
    iSortOrder           long   set
    sDescription         text   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sBlockName3d         text   null set setnull
""")

table("tblDwgSwitch", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgSwitch          long
    iSortOrder           long   set
    sDescription         text   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sBlockName3d         text   null set setnull
""")

table("tblDwgPanSch", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgPanSch           long
    iSortOrder            long   set
    sDescription          text   set
    sSinglePhaseBlockName text   null set emptyget
    sThreePhaseBlockName  text   null set emptyget
    iDefaultPanelType     long   null set setnull
    ixMasterDatabase      long   null
    iMasterDatabaseIndex  long   null
    iBlockStyle           long   set
    sHeader1Phase         text   null set emptyget
    sHeader3Phase         text   null set emptyget
    sFooter1Phase         text   null set emptyget
    sFooter3Phase         text   null set emptyget
    sBody1Phase1          text   null set emptyget
    sBody3Phase1          text   null set emptyget
    sBody3Phase2          text   null set emptyget
    sBody3Phase3          text   null set emptyget
    sBody1Phase4          text   null set emptyget
    sBody3Phase4          text   null set emptyget
    sHeader2Phase         text   null set emptyget
    sFooter2Phase         text   null set emptyget
    sBody2Phase1          text   null set emptyget
    sBody2Phase2          text   null set emptyget
    sBody2Phase4          text   null set emptyget
    s1Wrap                text   null set emptyget
    s2Wrap                text   null set emptyget
    s3Wrap                text   null set emptyget
""")

table("tblDwgOneLine", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], finders=[('sDescription', 'sDescription')], columns="""
    ixDwgOneLine                long
    sDescription                text   set
    sBlockName                  text   null set
    sImageName                  text   set
    bCanDelete                  bool   set
    iOneLineDeviceDefault       long   null set setnull
    sBranchCircuitDeviceDefault text   null set setnull
    ixMasterDatabase            long   null
    iMasterDatabaseIndex        long   null
    bCanRotate                  bool   set
    iSortOrder                  long   set
    bOneLineDevice              bool   set
    bBranchCircuitDevice        bool   set
    bWireBlock                  bool   set
""")

table("tblDwgPanel", ctor=2, ops="SetCurrentIndex MoveFirst MoveNext IsEOF IsBOF AddNew Edit Update", indexes=['iSortOrder'], columns="""
    ixDwgPanel           long
    iSortOrder           long   set
    sDescription         text   set
    sBlockName           text   set
    bToScale             bool   set
    bRotate              bool   set
    iCustomSize          long   null set keepnull
    bIncludeAccess       bool   set
    iPanelType           long   null set setnull
    iDefaultPanelType    long   null set setnull
    dMaxKVA              double null set setnull
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
    sBlockName3d         text   null set setnull
""")

table("tblDwgTickMark", ctor=2, ops="AddNew Edit Update", finders=[('sKey', 'sKey')], columns="""
    ixDwgTickMark        long
    sKey                 text   set
    sBlockName           text   set
    dExtraSpacing        double set
    ixMasterDatabase     long   null
    iMasterDatabaseIndex long   null
""")

table("tblJbox", ctor=1, columns="""
    ixJbox                long
    ixLayerSystem         long
    ixRoomL               long   null
    dX                    double
    dY                    double null
    dZ                    double
    bMirrored             bool
    dRotation             double
    sDrawing              text
    bDeleted              bool
    ixJboxS               long   null
    iAlignmentPointNumber long
    d3DAngle              double
    d3DDistance           double
""")

table("tblJboxS", ctor=1, columns="""
    ixJboxS         long
    sDescription    text
    ixDwgJbox       long
    sSchNote1       text
    sSchNote2       text
    sSchNote3       text
    bShowInSchedule bool
""")

table("tblSwitch", ctor=1, columns="""
    ixSwitch              long
    ixSwitchGroup         long
    ixLayerSystem         long
    ixRoomL               long   null
    sSubscript            text   null
    dX                    double
    dY                    double
    dZ                    double
    bMirrored             bool
    dRotation             double
    sDrawing              text
    bDeleted              bool
    ixSwitchS             long   null
    sDwgNote1             text   null
    sDwgNote2             text   null
    sDwgNote3             text   null
    iAlignmentPointNumber long
    d3DAngle              double
    d3DDistance           double
""")

table("tblSwitchGroup", ctor=1, columns="""
    ixSwitchGroup long
    ixCircuit     long   null
    sDescription  text
    iCircuitPhase long
""")

table("tblSwitchS", ctor=1, columns="""
    ixSwitchS          long
    sDescription       text
    ixDwgSwitch        long
    sDefaultSubscript  text   null
    bVariableSubscript bool
    sDwgNote1          text
    sDwgNote2          text
    sDwgNote3          text
    sSchNote1          text
    sSchNote2          text
    sSchNote3          text
    bShowInSchedule    bool
""")

table("tblLvdL", ctor=1, columns="""
    ixLvdL                long
    ixLvdS                long
    ixRoomL               long   null
    ixLayerSystem         long
    ixCircuit1            long   null
    ixCircuit2            long   null
    ixSwitchGroup1        long   null
    ixSwitchGroup2        long   null
    ixJbox                long   null
    sDwgNote1             text   null
    sDwgNote2             text   null
    sDwgNote3             text   null
    sSchNote1             text   null
    sSchNote2             text   null
    sSchNote3             text   null
    bUseSLoad1            bool
    LOAD_DES_1            text   null
    LT_DESC_1             text   null
    LT_CON_1              double null
    LT_CAL_1              double null
    LT_FAC_1              double null
    bUseSLoad2            bool
    LOAD_DES_2            text   null
    LT_DESC_2             text   null
    LT_CON_2              double null
    LT_CAL_2              double null
    LT_FAC_2              double null
    dX                    double
    dY                    double
    dZ                    double
    bMirrored             bool
    dRotation             double
    sDrawing              text
    bDeleted              bool
    iAlignmentPointNumber long
    iCircuitPhase1        long
    iCircuitPhase2        long
    d3DAngle              double
    d3DDistance           double
""")

table("tblLvdS", ctor=1, columns="""
    ixLvdS          long
    sDescription    text
    ixLvdSGroup     long
    ixDwgLvd        long
    sDwgNote1       text
    sDwgNote2       text
    sDwgNote3       text
    sSchNote1       text
    sSchNote2       text
    sSchNote3       text
    LOAD_DES_1      text   null
    LT_DESC_1       text   null
    LT_CON_1        double null
    LT_CAL_1        double null
    LT_FAC_1        double null
    LOAD_DES_2      text   null
    LT_DESC_2       text   null
    LT_CON_2        double null
    LT_CAL_2        double null
    LT_FAC_2        double null
    bShowInSchedule bool
""")

table("tblLvdSGroup", ctor=1, columns="""
    ixLvdSGroup         long
    sName               text
    sLoadTypeMethod     text
    dDemandFactor       double
    bDisplayConduitSize bool
""")
