// The console's printer panel: a column of printer buttons from a printers file and, under the
// selected printer, its sub-function buttons with their labels. A sub-function opens the script
// view on a folder, or acts on a typed ini file: the command view, the demo view or another
// printers file.

#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>

#include "console/console_procedures.h"
#include "console/console_window.h"
#include "console/file_lists.h"
#include "console/path_text.h"
#include "console/printer_entry.h"
#include "console/printer_panel_layout.h"
#include "console/twips.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "platform/text_util.h"

namespace {

constexpr int kInvalidPicture = 481;

// Panel and button sizes in pixels.
constexpr int kPanelWidth = 92;
constexpr int kPanelHeight = 600;
constexpr int kPrinterButtonHeight = 24;
constexpr int kSubFunctionSize = 48;
constexpr int kSubLabelHeight = 16;

// Only the vertical place changes: the control keeps its own x, and the top is given in twips and
// converted to pixels.
void placeAt(QWidget* control, int topTwips) { control->move(control->x(), twipsToPixels(topTwips)); }

} // namespace

// Creates the panel and element 0 of each control array, all hidden. The callback given to each
// adopt call receives an element and its index and wires that element's click to the handler with
// that index, so a click on printer button 3 calls btnMain_Click(3).
void frmMain::buildPrinterPanel() {
    PicPrntrs = new QFrame(this);
    PicPrntrs->setGeometry(0, 0, kPanelWidth, kPanelHeight);
    PicPrntrs->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PicPrntrs->setFocusPolicy(Qt::StrongFocus);

    auto* printer = new QPushButton(PicPrntrs);
    printer->setGeometry(4, 0, kPanelWidth - 8, kPrinterButtonHeight);
    printer->hide();
    btnMain.adopt(printer, [this](QPushButton* button, int index) {
        connect(button, &QPushButton::clicked, this, [this, index] { btnMain_Click(index); });
    });

    auto* sub = new QPushButton(PicPrntrs);
    // Centred in the panel: (92 - 48) / 2 = 22 pixels from the left.
    sub->setGeometry((kPanelWidth - kSubFunctionSize) / 2, 0, kSubFunctionSize, kSubFunctionSize);
    sub->setIconSize(QSize(kSubFunctionSize - 8, kSubFunctionSize - 8));
    sub->hide();
    // Later elements take element 0's icon size, read through the captured pointer, so a change to
    // element 0 carries over to them.
    btnSub.adopt(sub, [this, sub](QPushButton* button, int index) {
        button->setIconSize(sub->iconSize());
        connect(button, &QPushButton::clicked, this, [this, index] { btnSub_Click(index); });
    });

    auto* label = new QLabel(PicPrntrs);
    label->setGeometry(2, 0, kPanelWidth - 4, kSubLabelHeight);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont small = label->font();
    // Qt gives a point size of -1 for a font sized in pixels; such a font is left as it is rather
    // than scaled to a negative size.
    if (small.pointSizeF() > 0) {
        small.setPointSizeF(small.pointSizeF() * 0.85);
        label->setFont(small);
    }
    label->hide();
    // Later labels copy element 0's centred alignment.
    lblSub.adopt(label, [label](QLabel* element, int) { element->setAlignment(label->alignment()); });
}

// Two different errors: a path that is not a file raises file-not-found, while a file that exists
// but does not load as a picture raises kInvalidPicture. The picture is kept under its entry
// index, where LoadPrinters takes it for that entry's sub-function icon.
void frmMain::loadPicture(int entry, const std::string& file) {
    const QString path = pathText(file);
    if (!QFileInfo(path).isFile())
        throw platform::RuntimeError(platform::kFileNotFound);
    QPixmap picture;
    if (!picture.load(path))
        throw platform::RuntimeError(kInvalidPicture, "Invalid picture");
    pictures_[entry] = picture;
}

// The layout functions work in twips, so the control heights and the panel height are converted
// from pixels. Element 0 of each array gives the height that all its elements share.
PrinterPanelMetrics frmMain::panelMetrics() const {
    return {pixelsToTwips(btnMain[0]->height()), pixelsToTwips(btnSub[0]->height()),
            pixelsToTwips(lblSub[0]->height()), pixelsToTwips(PicPrntrs->height())};
}

// Everything is cleared before the file is read, so a load that fails partway ends in the catch
// below with an empty panel and no selection. Nothing from the previous file is left mixed in.
void frmMain::LoadPrinters(const std::string& file) {
    try {
        // The old panel goes first: the buttons above element 0 and every table.
        btnMain.resize(1);
        btnSub.resize(1);
        lblSub.resize(1);
        btnMain[0]->hide();
        btnSub[0]->hide();
        lblSub[0]->hide();
        Panel = {};
        // -1 marks that no entry is selected; storeBrowsePath then writes nothing.
        SelectedEntry = -1;
        SelectedPrinterName.clear();
        DemoScripts.clear();
        pictures_.clear();

        Panel = LoadPrintersFile(file, [this](int entry, const std::string& picture) {
            loadPicture(entry, picture);
        });
        const int printers = static_cast<int>(Panel.Printers.size());
        btnMain.resize(printers);
        // There is one sub-function button and one label per entry over all printers. Printer k
        // owns entries FirstEntry through FirstEntry + EntryCount - 1.
        btnSub.resize(static_cast<int>(Panel.Entries.size()));
        lblSub.resize(static_cast<int>(Panel.Entries.size()));
        const PrinterPanelMetrics metrics = panelMetrics();
        for (int k = 0; k < printers; ++k) {
            const PrinterButtonEntries& printer = Panel.Printers[static_cast<size_t>(k)];
            btnMain[k]->setText(latin1(printer.Caption));
            // The second argument is the selected printer: ProcessMain passes the chosen index.
            // Here each button is placed as though it were the selected one.
            placeAt(btnMain[k], PrinterButtonTop(k, k, printers, metrics));
            btnMain[k]->show();
            for (int j = 0; j < printer.EntryCount; ++j) {
                const int e = printer.FirstEntry + j;
                lblSub[e]->setText(latin1(Panel.Entries[static_cast<size_t>(e)].Label));
                btnSub[e]->setIcon(QIcon(pictures_[e]));
                placeAt(btnSub[e], SubFunctionTop(k, j, metrics));
                placeAt(lblSub[e], SubFunctionLabelTop(k, j, metrics));
                // Sub-functions are placed under their printer but stay hidden until ProcessMain
                // shows that printer's range.
                btnSub[e]->hide();
                lblSub[e]->hide();
            }
        }
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, LoadPrinters Error: "));
    }
}

// Hides every sub-function and re-places the printer buttons around the chosen one. It then shows
// the chosen printer's range and performs its first entry. A printers file with no printers makes
// ProcessMain(0) return at once.
void frmMain::ProcessMain(int index) {
    try {
        const int printers = static_cast<int>(Panel.Printers.size());
        // With no printer loaded there is none to select: the views stay as they are.
        if (index < 0 || index >= printers)
            return;
        for (int e = 0; e < static_cast<int>(Panel.Entries.size()); ++e) {
            btnSub[e]->hide();
            lblSub[e]->hide();
        }
        const PrinterPanelMetrics metrics = panelMetrics();
        for (int i = 0; i < printers; ++i)
            placeAt(btnMain[i], PrinterButtonTop(i, index, printers, metrics));
        const PrinterButtonEntries printer = Panel.Printers[static_cast<size_t>(index)];
        SelectedPrinterName = printer.Caption;
        for (int e = printer.FirstEntry; e < printer.FirstEntry + printer.EntryCount; ++e) {
            btnSub[e]->show();
            lblSub[e]->show();
        }
        // A printer without sub-functions has none to perform.
        if (printer.EntryCount > 0)
            ProcessSubFcn(printer.FirstEntry);
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, ProcessMain Error: "));
    }
}

// Moves all three views off to the hidden position and empties the file box, so only the view
// picked next shows.
void frmMain::hideViews() {
    fraScript->setLeft(ViewFrame::kHiddenLeft);
    fraCommands->setLeft(ViewFrame::kHiddenLeft);
    fraFunction->setLeft(ViewFrame::kHiddenLeft);
    txtFile->clear();
}

void frmMain::ProcessSubFcn(int index) {
    try {
        hideViews();
        SelectedEntry = index;
        // A copy: a printers file loaded by the entry replaces the panel.
        const PrinterEntry entry = Panel.Entries.at(static_cast<size_t>(index));
        // The command view and the command-list editor both read this global; it is set before the
        // type is read, so the error line below can name the path.
        ConfigListFile = entry.Path;
        if (IsTypedIniPath(ConfigListFile))
            performTypedIni(entry);
        else
            showScriptView(entry);
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, ProcessSubFcn Error: ") + " [" +
                    ConfigListFile + "]");
    }
}

void frmMain::performTypedIni(const PrinterEntry& entry) {
    // A Missing type shows a line. Other does nothing, and each remaining type opens its view or
    // loads the named printers file.
    switch (ReadTypedIniType(ConfigListFile)) {
    case TypedIni::Missing:
        DisplayLine("Invalid configuration file");
        break;
    case TypedIni::CommandList:
        fraCommands->setTitle(latin1(entry.FrameCaption));
        fraCommands->setLeft(ViewFrame::kShownLeft);
        // The Maintenance button shows only when the command-list editor has been installed.
        btnMaintenance->setVisible(static_cast<bool>(consoleProcedures().ShowCommandListEditor));
        DisplayConfigurationList(ConfigListFile);
        break;
    case TypedIni::Demo:
        fraFunction->setTitle(latin1(entry.FrameCaption));
        fraFunction->setLeft(ViewFrame::kShownLeft);
        ReceiptDemo(ConfigListFile);
        break;
    case TypedIni::PrintersFile:
        loadPrintersFile(ConfigListFile);
        break;
    case TypedIni::Other:
        break;
    }
}

// Guards against a printers file whose first sub-function leads back to a file already being
// loaded. The chain runs loadPrintersFile, LoadPrinters, ProcessMain(0), ProcessSubFcn and back to
// loadPrintersFile. Files are compared by their host path resolved against the program folder.
// LoadPrinters and ProcessMain both catch everything, so the pop_back always runs.
void frmMain::loadPrintersFile(const std::string& file) {
    const std::string key = platform::Paths::toHost(file, platform::Paths::programFolder());
    for (const std::string& loading : printersFilesLoading_) {
        if (loading == key) {
            DisplayLine("Printer configuration file loads itself again: " + file);
            return;
        }
    }
    printersFilesLoading_.push_back(key);
    LoadPrinters(file);
    ProcessMain(0);
    printersFilesLoading_.pop_back();
}

void frmMain::showScriptView(const PrinterEntry& entry) {
    fraScript->setTitle(latin1(entry.FrameCaption));
    // The view is shown before the folder is checked, so a missing folder leaves it shown with its
    // lists unchanged; the exception goes to ProcessSubFcn's catch.
    fraScript->setLeft(ViewFrame::kShownLeft);
    const QString folder =
        pathText(platform::Paths::toHost(entry.BrowsePath, platform::Paths::programFolder()));
    if (!QFileInfo(folder).isDir())
        throw platform::RuntimeError(platform::kPathNotFound);
    drvSelect->reload(folder);
    DirSelect->setPath(folder);
    // The file list takes the path as the directory list ended up with it, not the raw folder
    // text.
    filSelect->setPath(DirSelect->path());
    if (const std::optional<std::string> pattern = FilePattern(entry.FileType))
        filSelect->setPattern(QString::fromStdString(*pattern));
    else
        DisplayLine("Unsupported file type in configuration file");
}

// Changes only the in-memory entry, so the next showScriptView of that entry opens there.
// Reloading the printers file replaces Panel and drops the change.
void frmMain::storeBrowsePath(const QString& path) {
    if (SelectedEntry >= 0 && SelectedEntry < static_cast<int>(Panel.Entries.size()))
        Panel.Entries[static_cast<size_t>(SelectedEntry)].BrowsePath = pathBytes(path);
}

void frmMain::btnMain_Click(int index) {
    ProcessMain(index);
    // Focus goes back to the panel after a printer click.
    PicPrntrs->setFocus();
}

void frmMain::btnSub_Click(int index) { ProcessSubFcn(index); }
