#pragma once
// Installs a scripted dialog service for the length of a test; at the end the
// test fails for every prompt that was not expected and every expected prompt
// that did not come.
//
//   ScriptedDialogs dialogs;
//   dialogs->expectMessage("Предупреждение", "…", MessageButton::Ok);
//   … run the code under test …

#include "platform/ui/scripted_dialog_service.h"

#include <gtest/gtest.h>

class ScriptedDialogs {
public:
    ScriptedDialogs() : previous_(DialogService::install(&service_)) {}
    ~ScriptedDialogs()
    {
        DialogService::install(previous_);
        for (const QString& failure : service_.failures()) ADD_FAILURE() << failure.toStdString();
        for (const QString& missing : service_.pending())
            ADD_FAILURE() << "Expected prompt did not come: " << missing.toStdString();
    }
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

    ScriptedDialogService* operator->() { return &service_; }
    ScriptedDialogService& service() { return service_; }

private:
    ScriptedDialogService service_;
    DialogService* previous_;
};
