/*
 * Runs the wizard's dialog for one call: it checks that Qt can show a dialog here, readies the
 * link, opens a session, then loads and shows the form modally. Each failed step returns false
 * before the next one starts.
 */
#include "plugins/wizard/wizard_call.h"

#include "desktop/client/automation_client.h"
#include "plugins/wizard/wizard_form.h"
#include "plugins/wizard/wizard_link.h"

#include <QApplication>
#include <QThread>

namespace pendix {

namespace {

// A dialog needs the process's widget application, on its thread.
bool CanShowDialog() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

bool RunObjectWizard(dovrelia::OrvantisClient& client, int32_t callParamsBlock) {
    if (!CanShowDialog()) {
        qWarning("pendix: no Qt application in this process: the wizard shows nothing");
        return false;
    }
    WizardLink link(client);
    if (!link.Ready()) {
        qWarning("pendix: %s", qUtf8Printable(link.Error()));
        return false;
    }
    // A result of 0 means no session was opened, so EndSession is skipped.
    if (link.StartSessionFromCallParams(callParamsBlock) == 0) return false;
    {
        // The inner block destroys the form, which works through the link, before the session
        // ends.
        WizardForm form(link, QApplication::activeWindow());
        form.Load();
        form.exec();
    }
    link.EndSession();
    return true;
}

bool RunObjectWizardInProcess(int32_t callParamsBlock) {
    if (!CanShowDialog()) {
        qWarning("pendix: no Qt application in this process: the wizard shows nothing");
        return false;
    }
    dovrelia::AutomationClient client;
    return RunObjectWizard(client, callParamsBlock);
}

} // namespace pendix
