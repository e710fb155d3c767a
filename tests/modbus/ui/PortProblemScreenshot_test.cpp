// Not a check: with RVDESK_SCREENSHOTS set (under xvfb-run, QT_QPA_PLATFORM=xcb), saves the
// message box of each kind of port problem as the program shows it, to look at.
#include "ModalScript.h"
#include "QtUiService.h"
#include "Screenshot.h"
#include "pd_porterrors.h"

#include <QDialog>

TEST(PortProblemScreenshot, EachKindOfPortProblem)
{
    SKIP_UNLESS_SCREENSHOTS();
    const std::pair<TPortErrorKind, const char*> cases[] = {
        {TPortErrorKind::NotFound, "Cannot open /dev/ttyUSB0: No such file or directory"},
        {TPortErrorKind::InUse, "Cannot open /dev/ttyS0: Device or resource busy"},
        {TPortErrorKind::NoPermission, "Cannot open /dev/ttyS0: Permission denied (the port "
                                       "belongs to the group \"dialout\")"},
        {TPortErrorKind::NotSerial, "Cannot open /home/tech/notes.txt: it is not a serial device"},
        {TPortErrorKind::IO, "/dev/ttyUSB0: the line was lost (Input/output error)"},
    };
    TQtUiService ui;
    int n = 0;
    for (const auto& [kind, detail] : cases) {
        try {
            std::rethrow_exception(MakePortError(kind, detail));
        } catch (const ESerialPortError& e) {
            OnNextModal([&](QDialog& d) {
                SaveScreenshot(d, QStringLiteral("port_problem_%1").arg(++n));
                d.accept();
            });
            TMessageBoxRequest request;
            request.caption = "Error";
            request.text = PortProblemText(e, 3);
            request.type = TMsgDlgType::mtError;
            ui.ShowMessageBox(request);
        }
    }
}
