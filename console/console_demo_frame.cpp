// The console's demo view: heading labels and function keys from a demo file; each key sends its
// script to the selected port.

#include <QLineEdit>

#include "console/console_window.h"
#include "console/demo_file.h"
#include "console/path_text.h"
#include "console/twips.h"
#include "console_line/console_line_writer.h"
#include "platform/paths.h"
#include "platform/qt/latin1_text.h"
#include "platform/runtime_error.h"
#include "script/file_procedures.h"

namespace {

// Sets what the file gave; what it did not give stays as the control had it.
void apply(QWidget* control, const DemoControl& values) {
    const int left = values.Left ? twipsToPixels(*values.Left) : control->x();
    const int top = values.Top ? twipsToPixels(*values.Top) : control->y();
    control->move(left, top);
    control->show();
}

} // namespace

void frmMain::buildDemoFrame() {
    fraFunction = new ViewFrame(QStringLiteral("Receipt"), this);
    fraFunction->setGeometry(96, 44, 420, 250);
    auto* heading = new QLabel(fraFunction);
    heading->setGeometry(12, 24, 200, 18);
    heading->hide();
    lblHding.adopt(heading);
    auto* key = new QPushButton(fraFunction);
    key->setGeometry(12, 48, 120, 28);
    key->hide();
    btnFcns.adopt(key, [this](QPushButton* button, int index) {
        connect(button, &QPushButton::clicked, this, [this, index] { btnFcns_Click(index); });
    });
}

void frmMain::ReceiptDemo(const std::string& file) {
    try {
        // The previous demo goes: its headings and keys above element 0, and its scripts. Element
        // 0 of each keeps its caption and place, out of sight until a demo uses it again.
        lblHding.resize(1);
        btnFcns.resize(1);
        lblHding[0]->hide();
        btnFcns[0]->hide();
        DemoScripts.clear();

        DemoFileReader reader(file);
        const DemoPanel demo = reader.ReceiptDemo();
        lblHding.resize(static_cast<int>(demo.Headings.size()));
        for (size_t i = 0; i < demo.Headings.size(); ++i) {
            QLabel* label = lblHding[static_cast<int>(i)];
            if (demo.Headings[i].Caption) {
                label->setText(latin1(*demo.Headings[i].Caption));
                label->adjustSize();
            }
            apply(label, demo.Headings[i]);
        }
        btnFcns.resize(static_cast<int>(demo.Keys.size()));
        for (size_t i = 0; i < demo.Keys.size(); ++i) {
            QPushButton* button = btnFcns[static_cast<int>(i)];
            if (demo.Keys[i].Caption)
                button->setText(latin1(*demo.Keys[i].Caption));
            apply(button, demo.Keys[i]);
        }
        DemoScripts = demo.DemoScripts;
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, Receipt Demo Error: "));
    }
}

void frmMain::btnFcns_Click(int index) {
    try {
        std::string script = DemoScripts.at(static_cast<size_t>(index));
        // A key without a script has nothing to send.
        if (script.empty() ||
            !GetCompletePath(script, platform::Paths::join(platform::Paths::programFolder(), "None"))) {
            DisplayLine("Invalid Demo script file name");
            return;
        }
        txtFile->setText(pathText(script));
        Send();
    } catch (...) {
        DisplayLine(platform::trappedErrorText("frmMain, btnFcsn Error: "));
    }
}
