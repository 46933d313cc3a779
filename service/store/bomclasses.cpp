// The stored record classes of the service utility and their tables.
#include "bomaccount.h"
#include "bomagent.h"
#include "bomclient.h"
#include "bomdevice.h"
#include "bomdevicebyserial.h"
#include "bomdevicetable.h"
#include "bommanager.h"
#include "bomofd.h"
#include "bomorganization.h"
#include "bomorganizationbyinn.h"
#include "bomorganizationtable.h"
#include "bomprofile.h"
#include "bomserver.h"

namespace {

// Returns the class name that moc records for T, so each registration keys on exactly the string
// that mappingsForClass later compares.
template <typename T>
const char* nameOf()
{
    return T::staticMetaObject.className();
}

} // namespace

// Each class's mappings are added before any addForeign that names them, because addForeign
// searches only the mappings already added and drops a link whose ends it cannot find.
void BomManager::registerClasses()
{
    // Once per process: a second run would repeat every column in every statement.
    if (!mappingsForClass(nameOf<BomAccount>()).isEmpty())
        return;
    // These are short names for the flag bits: K selects the row, C is a plain column and F is
    // filled from an owner's key.
    const int C = ColumnFlag;
    const int K = KeyFlag;
    const int F = ForeignFlag;

    const char* account = nameOf<BomAccount>();
    addMapping(account, "account", "Login", "login", K);
    addMapping(account, "account", "Password", "pwd", C);

    const char* org = nameOf<BomOrganization>();
    addMapping(org, "org", "Id", "id", K);
    addMapping(org, "org", "Name", "name", C);
    addMapping(org, "org", "Inn", "inn", C);
    addMapping(org, "org", "Info", "info", C);

    // This is a second class over the same "org" table with Inn as its key, so a row can be
    // selected by INN while Id is read back as a plain column.
    const char* orgByInn = nameOf<BomOrganizationByInn>();
    addMapping(orgByInn, "org", "Id", "id", C);
    addMapping(orgByInn, "org", "Inn", "inn", K);

    // itemClass returns the organisation class name for this table class.
    addCollection(nameOf<BomOrganizationTable>(), org);

    const char* device = nameOf<BomDevice>();
    addMapping(device, "device", "Id", "id", K);
    addMapping(device, "device", "Serial", "serial", C);
    addMapping(device, "device", "Version", "version", C);
    // ForeignFlag is what lets the addForeign call below find this column; without it the link is
    // not made.
    addMapping(device, "device", "OrgId", "org_id", F);
    addMapping(device, "device", "Info", "info", C);
    addMapping(device, "device", "IpAddr", "ipaddr", C);
    addMapping(device, "device", "Comment", "comment", C);

    const char* deviceBySerial = nameOf<BomDeviceBySerial>();
    addMapping(deviceBySerial, "device", "Id", "id", C);
    addMapping(deviceBySerial, "device", "Serial", "serial", K);

    addCollection(nameOf<BomDeviceTable>(), device);
    // This call must follow both the org Id mapping and the device org_id mapping, since
    // addForeign looks both up among the existing registrations.
    addForeign("device", "org_id", org, "Id");

    const char* profile = nameOf<BomProfile>();
    // K | F makes DevId the row key and also a foreign column; no addForeign here names profile,
    // so foreignsForTable finds no link for it.
    addMapping(profile, "profile", "DevId", "dev_id", K | F);
    addMapping(profile, "profile", "Config", "config", C);
    addMapping(profile, "profile", "ConfigDate", "config_date", C);
    addMapping(profile, "profile", "ConfigTask", "config_task", C);
    addMapping(profile, "profile", "DevState", "state", C);
    addMapping(profile, "profile", "StateDate", "state_date", C);
    addMapping(profile, "profile", "Logo", "logo", C);

    const char* ofd = nameOf<BomOfd>();
    addMapping(ofd, "ofd", "Id", "id", K);
    addMapping(ofd, "ofd", "Name", "name", C);
    addMapping(ofd, "ofd", "Inn", "inn", C);
    addMapping(ofd, "ofd", "Site", "site", C);
    addMapping(ofd, "ofd", "Url", "url", C);
    addMapping(ofd, "ofd", "Port", "port", C);

    // "addrEss_op" is how the agent's address column has always been registered; SQLite
    // matches column names without regard to letter case.
    const char* agent = nameOf<BomAgent>();
    addMapping(agent, "agents", "Id", "id", K);
    addMapping(agent, "agents", "AgentType", "agent_type", C);
    addMapping(agent, "agents", "Name", "name_op", C);
    addMapping(agent, "agents", "Inn", "inn_op", C);
    addMapping(agent, "agents", "Address", "addrEss_op", C);
    addMapping(agent, "agents", "Phone", "phone_trop", C);
    addMapping(agent, "agents", "PhonePaymOp", "phone_prop", C);
    addMapping(agent, "agents", "PhonePaymAgent", "phone_pa", C);
    addMapping(agent, "agents", "ActionPaymAgent", "action_pa", C);
    addMapping(agent, "agents", "ShipName", "name_ship", C);
    addMapping(agent, "agents", "ShipPhone", "phone_ship", C);
    addMapping(agent, "agents", "ShipInn", "inn_ship", C);

    const char* client = nameOf<BomClient>();
    addMapping(client, "clients", "Id", "id", K);
    addMapping(client, "clients", "Name", "name", C);
    addMapping(client, "clients", "Inn", "inn", C);
    addMapping(client, "clients", "Contacts", "contacts", C);

    // Oism and okp share the four server mappings and differ only in class and table name; each
    // subclass's own Q_OBJECT gives it a distinct class name.
    for (const auto& [cls, table] : {std::pair{nameOf<BomOism>(), "oism"}, std::pair{nameOf<BomOkp>(), "okp"}}) {
        addMapping(cls, table, "Id", "id", K);
        addMapping(cls, table, "Name", "name", C);
        addMapping(cls, table, "Url", "url", C);
        addMapping(cls, table, "Port", "port", C);
    }
}
