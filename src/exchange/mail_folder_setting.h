#pragma once
// The section "From_post" of "Temp.tmp" in WorkFolder, shared with the
// mail-handling tool: it keeps in "plan_param" the folder where request files
// arrive, and this program records in "Kestrun_dir" the folder it last took a
// request file from.

#include <QString>

// Mode "write": stores value under "Kestrun_dir", returns an empty text.
// Mode "read": the value of "plan_param", empty when the file, section or key
// is missing.  Any other mode does nothing.  Both modes first make WorkFolder
// the working directory again (a file dialog may have changed it).
QString MailFolderSetting(const QString& mode, const QString& value = {});

// The folder part of a chosen file name: everything up to the last
// separator, without that separator unless it is the root ("/a.cut" gives
// "/"; on Windows also "C:\a.cut" gives "C:\").
QString RequestFolderPart(const QString& fileName);
