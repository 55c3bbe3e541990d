#pragma once
// What every form says when it is asked to store something while the main
// server takes no changes (the wrappers would skip the statements and call
// them done): nothing was stored, and the form keeps what was typed.

#include <QString>

inline const QString kServerReadOnlyText = QStringLiteral(
    "Сервер в данный момент не принимает изменений.\nЗапись не сохранена, попробуйте сохранить её позже.");
