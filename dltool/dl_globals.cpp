/*
 * Defines the download tool's shared settings and run state declared in dl_globals.h, plus the two
 * window pointers and the filter component. resetDownloadToolState puts every setting and
 * run-state value back to its program-start value, so each start value given here must be repeated
 * there. The window pointers and FilterComponent are outside the reset. GetRunningFilterComponent
 * never returns a component.
 */
#include "dltool/dl_globals.h"

#include "dltool/dl_windows.h"
#include "dltool/filter_component.h"
#include "platform/runtime_error.h"

// Program-start values: 0, "" and false, except the receive state that every send resets the
// same way. The configured defaults come from SetDefaultConfiguration and the main window's load.

std::string PortSetting;
std::string PortStateText;
bool PortOn = false;
std::string BaudRate;
std::string FlowControl;
std::string ConnectionMode;
bool UseOwnPortSettings = false;
bool FilterDriverFound = false;
bool PrinterReached = false;

std::string DownloadID;
std::string ConfigFileName;
std::string CommandFileName;
std::string FilePath;
std::string DeleteAfterRun;
std::string StatusFile;
bool StatusRecordOn = false;
bool ManualMode = false;
std::string PrinterModel;
std::string CompanyName;
std::string ScriptDir;
std::string LogoDir;
std::string FlashDir;
std::string BootDir;
std::string DataFile;
std::string ActivePath;
std::string ActiveDrive;
std::string RootDrive;
std::string PreFile;
std::string PostFile;
std::string ForeignDrive;
int16_t OpenRetries = 0;
bool ApostropheOn = false;
bool SkipLocal = false;
bool QovaFileOpen = false;
std::array<CommandTableRow, kCommandTableRows> CommandTable;

bool Abort = false;
bool ResetEndedRun = false;
bool PortBusy = false;
int16_t DownloadMode = 0;
bool FileActive = false;
std::string ScriptFile;
int16_t ScriptFileNum = 0;
std::array<int16_t, kScriptStackSize> ScriptFileStack{};
std::array<std::string, kScriptStackSize> ScriptNameStack;
int16_t ScriptDepth = 0;
int64_t ScriptLine = 0;
int16_t LoopLevel = 0;
std::array<int64_t, kLoopLevels> LoopLine{};
std::array<int16_t, kLoopLevels> LoopFile{};
std::array<int16_t, kLoopLevels> LoopCount{};
int16_t SectionType = 0;
int16_t PrevSectionType = 0;
bool ScriptPathSet = false;
std::string ScriptPath;
int16_t SaveFileNum = 0;
bool SaveFileOpen = false;
std::string SaveFileName;
bool CaptureOn = false;
int16_t CaptureFileNum = 0;
std::string CaptureFileName;
std::string CaptureText;
int16_t ErrorKind = 0;
int16_t HintCount = 0;
std::array<std::string, kMaxHints> HintText;
std::string StatusExpected;
std::string StatusReceived;
std::string SendData;
bool DataWaitOn = false;
int32_t DataWaitPeriod = 0;
int64_t DataWaitDeadline = 0;
int32_t TimeoutPeriod = 0;
int64_t TimeoutDeadline = 0;
bool TimeoutActive = false;

int16_t ReceiveState = 0;
uint8_t ReplyByte = 0;
// WantCount, FlashState and DisplayMode are the only values here that start non-zero (1, 4 and 2),
// and the reset below repeats the same three.
uint8_t WantCount = 1;
bool ResponsePending = false;
bool ResponseDone = false;
bool FlashReplyWait = false;
int16_t FlashState = 4;
int16_t DisplayMode = 2;
std::string ResponseLine;
std::string ResponseText;

int32_t GfxFileSize = 0;
int32_t GfxBlockSize = 0;
uint8_t SectorCount = 0;
uint8_t SectorNow = 0;
int32_t FlashAddress = 0;

// The order of assignment does not matter: no value is computed from another, and each global gets
// the value it starts with.
void resetDownloadToolState() {
    PortSetting = PortStateText = BaudRate = FlowControl = ConnectionMode = "";
    PortOn = UseOwnPortSettings = FilterDriverFound = PrinterReached = false;
    DownloadID = ConfigFileName = CommandFileName = FilePath = DeleteAfterRun = StatusFile = "";
    StatusRecordOn = ManualMode = false;
    PrinterModel = CompanyName = ScriptDir = LogoDir = FlashDir = BootDir = DataFile = "";
    ActivePath = ActiveDrive = RootDrive = PreFile = PostFile = ForeignDrive = "";
    OpenRetries = 0;
    ApostropheOn = SkipLocal = QovaFileOpen = false;
    // Assigning {} value-initialises each array, emptying every command table row and, further
    // down, every script stack, loop and hint slot, so nothing from an earlier run remains.
    CommandTable = {};
    Abort = ResetEndedRun = PortBusy = FileActive = false;
    DownloadMode = 0;
    ScriptFile = "";
    ScriptFileNum = 0;
    ScriptFileStack = {};
    ScriptNameStack = {};
    ScriptDepth = LoopLevel = 0;
    ScriptLine = 0;
    LoopLine = {};
    LoopFile = {};
    LoopCount = {};
    SectionType = PrevSectionType = 0;
    ScriptPathSet = false;
    ScriptPath = "";
    SaveFileNum = 0;
    SaveFileOpen = CaptureOn = false;
    SaveFileName = "";
    CaptureFileNum = 0;
    CaptureFileName = CaptureText = "";
    ErrorKind = HintCount = 0;
    HintText = {};
    StatusExpected = StatusReceived = SendData = "";
    DataWaitOn = false;
    DataWaitPeriod = 0;
    DataWaitDeadline = 0;
    TimeoutPeriod = 0;
    TimeoutDeadline = 0;
    TimeoutActive = false;
    // ReceiveState goes back to 0, which is none of the states the header names (10, or 2 to 5).
    ReceiveState = 0;
    ReplyByte = 0;
    WantCount = 1;
    ResponsePending = ResponseDone = FlashReplyWait = false;
    FlashState = 4;
    DisplayMode = 2;
    ResponseLine = ResponseText = "";
    GfxFileSize = GfxBlockSize = 0;
    SectorCount = SectorNow = 0;
    FlashAddress = 0;
}

// Null until the windows install themselves; Display checks MainForm and returns without touching
// any window while it is null.
DownloadMainWindow* MainForm = nullptr;
DownloadSetupWindow* SetupForm = nullptr;

// Starts empty, and this file never assigns it.
std::shared_ptr<FilterControl> FilterComponent;

// Always throws platform::RuntimeError with kCannotCreateObject and the text "Can't create
// object", so a caller gets an exception and never a component.
std::shared_ptr<FilterControl> GetRunningFilterComponent() {
    throw platform::RuntimeError(kCannotCreateObject, "Can't create object");
}
