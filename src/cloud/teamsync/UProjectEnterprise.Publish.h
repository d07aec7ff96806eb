#pragma once
// Team operations on the open project beyond sync and page locks: publishing the open
// team project, and turning the open personal project into a team project.
#include <QString>

class QWidget;
class TProjectManager;

namespace teamproject {

// Publishes the open team project and shows the publish-complete dialog with its share
// address, view code, options and password; a failure is shown as a toast.
void EnterprisePublish(TProjectManager* AManager, QWidget* AOwner);

// Turns the open personal project into a team project: the team data start afresh (the
// user is its author, every page and master new to the team service), the project gets a
// new ID and is written into the local team store; the personal file is left as it was.
// With AIsAlert the user is asked first and told of the success. Returns the team file,
// or empty when nothing was converted; a conversion that could not be written leaves
// the open project as the personal file holds it.
QString EnterpriseUpdateToTeamFile(TProjectManager* AManager, bool AIsAlert);

} // namespace teamproject
