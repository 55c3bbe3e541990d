/*
 * Fills a RegisterHost from the main form; selectionInputs captures the form by reference, so the
 * form must outlive the host.
 */
#include "app/forms/main_form.h"
#include "editing/forms/editing_dialogs.h"

#include <QToolButton>

RegisterHost RegisterHostOf(TMainForm& mainForm)
{
    RegisterHost host;
    host.window = &mainForm;
    host.pages = mainForm.PageControl1;
    host.structureList = &mainForm.StructureList;
    host.selectionInputs = [&mainForm] { return mainForm.CurrentSelectionInputs(); };
    host.intervalButton = mainForm.SpeedButton2_1;
    return host;
}
