// Headers of every layer, reached through the include roots the layers hand on.
#include "app/updater_app.h"
#include "catalog/message_catalog.h"
#include "files/file_access.h"
#include "frames/static_frame_like_web.h"
#include "framework/afxwin.h"
#include "launcher/launcher.h"
#include "settings/settings.h"
#include "skin/my_progress_ctrl.h"
#include "update/manifest_name.h"
#include "update/update_run.h"
#include "win32/files.h"

int HostUnitUsesTheUpdater() {
    return IsSafeManifestName("a.dll") ? 1 : 0;
}
