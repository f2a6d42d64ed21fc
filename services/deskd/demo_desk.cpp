/*
 * Invents the groups and tickets of a demo support desk from one random generator with a fixed
 * seed. The constant tables hold the wording, and next() draws from them to build one ticket:
 * tenant, topic, subject and state first, then a history of events whose times move forward from
 * the opening. makeDemoDesk gathers the tickets in a vector, while a caller that wants them one by
 * one can hold a DemoDeskMaker itself. Every draw advances the shared generator, so adding,
 * removing or reordering draws or table entries changes the tickets that follow.
 */
#include "demo_desk.h"

#include "clock.h"

#include <array>
#include <random>
#include <string>

namespace norvale::deskd {

using namespace morvel::care::v1;

namespace {

// Times are in microseconds, so a minute is 60,000,000 and a day 86,400,000,000, which no longer
// fits 32 bits. The LL suffix keeps the arithmetic in 64 bits.
constexpr std::int64_t kMinute = 60LL * 1000000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;
// The greatest age a closed ticket can have, 42 days before the maker's clock.
constexpr std::int64_t kSpread = 42 * kDay;

// The first two names are also display names in the demo account plans, so seeded tickets can
// carry the names of people who sign in.
const std::array<const char *, 6> kStaff = {"Dana Whitfield",  "Lee Okafor", "Priya Raman",
                                            "Tomas Lindqvist", "Aiko Sato",  "Marek Novak"};
const std::array<const char *, 8> kTenantPeople = {"J. Moreau",   "K. Haddad",  "L. Fischer",  "M. Costa",
                                                   "N. Oyelaran", "P. Janssen", "R. Kowalski", "S. Brandt"};

struct Incident {
  const char *key;
  const char *channel;
  const char *subject;
};
// A channel given here must match an id in demoChannels(); otherwise next() finds no match and
// leaves the ticket's topic and channel as drawn. An empty channel means the incident is tied to
// no single one.
const std::array<Incident, 8> kIncidents = {{
    {"INC-2041", "ch-sport1", "Sport One freezes every few minutes"},
    {"INC-2044", "ch-news24", "News 24 without sound"},
    {"INC-2050", "ch-kids", "Kids Zone shows a black screen"},
    {"INC-2057", "ch-cinema", "Cinema Max subtitles out of sync"},
    {"INC-2063", "ch-docu", "Docu World guide data missing"},
    {"INC-2068", "ch-music", "Music Live pixelates in HD"},
    {"INC-2071", "", "Set-top boxes reboot overnight"},
    {"INC-2075", "ch-popup", "Pop-up event channel not visible"},
}};

// next() adds " on " and the channel name, so "No sound" becomes "No sound on News 24". Entries
// therefore end without a full stop.
const std::array<const char *, 8> kChannelProblems = {"Picture freezes",
                                                      "No sound",
                                                      "Black screen since this morning",
                                                      "Subtitles missing",
                                                      "Programme guide empty",
                                                      "Picture stutters",
                                                      "Wrong audio language",
                                                      "Channel missing after update"};
const std::array<const char *, 6> kConnectionProblems = {
    "Customers report slow start-up", "Set-top boxes lose the signal", "Line drops every evening",
    "Modem keeps restarting",         "No service in one district",    "High packet loss on uplink"};
const std::array<const char *, 5> kOtherProblems = {
    "Invoice shows wrong package", "Question about new packages", "Request for a channel line-up export",
    "Contract change", "Access to the status board"};

const std::array<const char *, 6> kInternalNotes = {
    "Checked the encoder logs, nothing unusual on our side.",
    "Same pattern as last week; asked playout to look at the mux.",
    "Reproduced on a test box in the lab.",
    "Waiting for the field team's measurements.",
    "Linked to the incident; keep the tenant informed.",
    "Escalated to the vendor, case opened."};
// Used both as the second sentence of a tenant's description and as a later reply in the history,
// so an entry has to read well in either place.
const std::array<const char *, 5> kTenantNotes = {
    "Thank you, we will tell our customers.", "It happened again tonight at 21:30.",
    "Can you give us an estimate?", "Our technician checked the building, all fine.",
    "Several customers called about this today."};
const std::array<const char *, 4> kResolutions = {
    "Encoder restarted and firmware updated; the channel is stable again.",
    "The faulty line card was replaced.", "Guide data feed restored by the provider.",
    "Configuration corrected on our side; please restart the set-top boxes."};
const std::array<const char *, 3> kNotResolved = {
    "The problem lies with the tenant's own network equipment.",
    "Could not be reproduced after two weeks of monitoring.",
    "The rights holder does not allow this channel in the tenant's package."};

// Appends without sorting, so calls must come in time order for the history to read forwards.
// TICKET_STATE_UNSPECIFIED marks an event that leaves the ticket's state alone.
void addEvent(Ticket &t, std::int64_t at, const std::string &author, const std::string &text,
              TicketState state, bool internal) {
  TicketEvent *e = t.add_events();
  setMicros(e->mutable_at(), at);
  e->set_author(author);
  e->set_text(text);
  e->set_state(state);
  e->set_internal(internal);
}

} // namespace

// Built on the first call and kept for the life of the program, so the returned reference and the
// pointers in it stay valid. A name may be empty, and next() copies it into the ticket as it is.
const std::vector<DemoTenant> &demoTenants() {
  static const std::vector<DemoTenant> tenants = {
      {"net-alder", "Alder Fibre"},
      {"net-baltic", "Baltic Cable"},
      {"net-birch", "Birchwood Net"},
      {"net-cobalt", "Cobalt Broadband"},
      {"net-delta", "Delta Valley TV"},
      {"net-elm", "Elm Street Coop"},
      {"net-fjord", "Fjordnet"},
      {"net-garnet", "Garnet Telecom"},
      {"net-harbour", "Harbour City Net"},
      {"net-iris", "Iris Kabel"},
      {"net-juniper", "Juniper Link"},
      {"net-kestrel", "Kestrel Fibre"},
      {"net-lumen", "Lumen Rural"},
      {"net-meadow", "Meadowlands TV"},
      {"net-north", "Northgate Cable"},
      {"net-oak", "Oakridge Media"},
      {"net-pine", "Pine Hill Net"},
      {"net-quarry", "Quarry Town TV"},
      {"net-river", "Riverside Fibre"},
      {"net-summit", "Summit Broadband"},
      {"net-tidal", "Tidal Net"},
      {"net-upland", "Upland Kabel"},
      {"net-vale", "Valewide"},
      {"net-willow", "Willow Creek TV"},
      {"net-york", "Yorkfield Net"},
      {"net-zenith", "Zenith Cable"},
      {"net-amber", "Amber Coast Net"},
      {"net-brook", "Brookside Fibre"},
      {"net-cedar", "Cedar Falls TV"},
      {"net-dune", "Dune Connect"},
      {"net-ember", "Ember Valley Net"},
      {"net-fern", "Fernhill Cable"},
      {"net-glen", "Glenmore Fibre"},
      {"net-heath", "Heathland TV"},
      {"net-isle", "Isle Net"},
      {"net-jade", "Jade Bay Cable"},
      {"net-knoll", "Knoll Broadband"},
      {"net-lake", "Lakeshore Net"},
      {"net-moor", "Moorside Fibre"},
      {"net-nook", "Nook Telecom"},
      {"net-orch", "Orchard Kabel"},
      {"net-pearl", "Pearl Harbour TV"},
      {"net-ridge", ""},
      {"net-stone", "Stonebridge Net"},
  };
  return tenants;
}

// Ids must stay unique: next() looks an incident's channel up by id and runs through the whole
// list, so with a duplicate the later entry would win. The number may be 0.
const std::vector<DemoChannel> &demoChannels() {
  static const std::vector<DemoChannel> channels = {
      {"ch-news24", "News 24", 3},         {"ch-sport1", "Sport One", 12},
      {"ch-sport2", "Sport Two", 13},      {"ch-kids", "Kids Zone", 21},
      {"ch-cinema", "Cinema Max", 31},     {"ch-docu", "Docu World", 41},
      {"ch-music", "Music Live", 51},      {"ch-local", "Local Today", 7},
      {"ch-weather", "Weather Now", 8},    {"ch-travel", "Travel HD", 44},
      {"ch-popup", "Pop-up Events", 0},    {"ch-regional", "Regional Opt-out", 0},
      {"ch-arts", "Arts & Stage", 45},     {"ch-gaming", "Gaming Arena", 0},
      {"ch-classic", "Classic Films", 32},
  };
  return channels;
}

// The seed is a constant and nowMicros takes no part in the draws. Two makers with different
// clocks thus draw the same people, subjects and ages, and their tickets differ in the timestamps.
DemoDeskMaker::DemoDeskMaker(std::int64_t nowMicros) : nowMicros_(nowMicros), random_(20240611) {
  // Columns are id, name and help text. Position matters: next() treats the first group as the
  // inbox for new tickets and the last one as the old queue, so new groups belong in between.
  const std::array<std::array<const char *, 3>, 8> groups = {{
      {"first-line", "First line", "Triage of everything new"},
      {"playout", "Playout", "Channel playout, encoders and multiplexing"},
      {"access", "Access network", "Connections, modems, fibre and cable plant"},
      {"headend", "Headend", "Reception, transcoding and the headend sites"},
      {"guide", "Programme guide", "Guide data, listings and metadata feeds"},
      {"rights", "Rights & packages", "Channel rights, packages and contracts"},
      {"field", "Field service", "On-site work at tenants' buildings"},
      {"legacy", "", "Old queue kept for tickets moved from the previous system"},
  }};
  for (const auto &g : groups) {
    Group group;
    group.set_id(g[0]);
    group.set_name(g[1]);
    group.set_help(g[2]);
    groups_.push_back(std::move(group));
  }
}

// Builds one complete ticket and moves both the counter and the generator on. Tickets can't be
// skipped or made out of order, because each starts from the generator state the one before it
// left behind.
Ticket DemoDeskMaker::next() {
  const std::int64_t nowMicros = nowMicros_;
  // A reference, not a copy: draws from a copy would leave random_ unchanged and give each ticket
  // the same content.
  std::mt19937 &random = random_;
  const int n = made_++;
  // The distribution includes both ends, hence size - 1: a table of 8 gives indexes 0 to 7. An
  // empty table is not allowed, since 0 - 1 would wrap round to a huge bound.
  auto pick = [&random](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
  };
  auto chance = [&random](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
  const auto &tenants = demoTenants();
  const auto &channels = demoChannels();
  // Equal draws from ten slots turn repetition into weight: resolved has four slots (40%), in
  // progress two (20%), and the other four states one each (10%). Half of the tickets thus end up
  // open.
  const std::array<TicketState, 10> stateMix = {
      TICKET_STATE_NEW,         TICKET_STATE_ACKNOWLEDGED,       TICKET_STATE_IN_PROGRESS,
      TICKET_STATE_IN_PROGRESS, TICKET_STATE_WAITING_FOR_TENANT, TICKET_STATE_RESOLVED,
      TICKET_STATE_RESOLVED,    TICKET_STATE_RESOLVED,           TICKET_STATE_RESOLVED,
      TICKET_STATE_NOT_RESOLVED};

  Ticket t;
  // The first ticket is T1001, the second T1002, and so on; the number comes from the counter and
  // not from the generator.
  t.set_id("T" + std::to_string(1001 + n));
  const DemoTenant &tenant = tenants[pick(tenants.size())];
  t.set_tenantid(tenant.id);
  t.set_tenantname(tenant.name);
  const double kind = std::uniform_real_distribution<double>(0, 1)(random);
  // One draw splits the topics 50% channel, 35% connection and 15% other: 0.7, for example, is
  // past 0.5 but below 0.85 and gives a connection ticket.
  t.set_topic(kind < 0.5 ? TICKET_TOPIC_CHANNEL : kind < 0.85 ? TICKET_TOPIC_CONNECTION : TICKET_TOPIC_OTHER);
  // Other topics are never raised by monitoring. The && also skips the draw for them, so the
  // number of draws differs from ticket to ticket.
  const bool doctor = t.topic() != TICKET_TOPIC_OTHER && chance(0.2);
  t.set_source(doctor ? TICKET_SOURCE_DOCTOR : TICKET_SOURCE_TENANT);
  // A ticket from monitoring has no person behind it. The empty name is tested again below, where
  // a tenant's reply needs an author.
  t.set_openedby(doctor ? "" : kTenantPeople[pick(kTenantPeople.size())]);
  std::string subject;
  if (t.topic() == TICKET_TOPIC_CHANNEL) {
    const DemoChannel &channel = channels[pick(channels.size())];
    t.set_channelid(channel.id);
    t.set_channelname(channel.name);
    t.set_channelnumber(channel.number);
    subject = std::string(kChannelProblems[pick(kChannelProblems.size())]) + " on " + channel.name;
  } else if (t.topic() == TICKET_TOPIC_CONNECTION) {
    subject = kConnectionProblems[pick(kConnectionProblems.size())];
  } else {
    subject = kOtherProblems[pick(kOtherProblems.size())];
  }
  // About one ticket in twelve belongs to an incident that several tenants feel at once.
  if (t.topic() != TICKET_TOPIC_OTHER && chance(0.08)) {
    // The 8% applies to channel and connection tickets, so about 0.85 x 0.08 = 6.8% of all tickets
    // get an incident. Its subject replaces the one drawn above, which is why the description is
    // put together after this block.
    const Incident &incident = kIncidents[pick(kIncidents.size())];
    t.set_incidentkey(incident.key);
    subject = incident.subject;
    if (incident.channel[0] != '\0') {
      for (const DemoChannel &channel : channels) {
        // Turning one side into a std::string makes this compare the text; two plain char pointers
        // would compare addresses.
        if (channel.id == std::string(incident.channel)) {
          // A connection ticket can land here too, so the topic is set again to agree with the
          // channel fields filled in next.
          t.set_topic(TICKET_TOPIC_CHANNEL);
          t.set_channelid(channel.id);
          t.set_channelname(channel.name);
          t.set_channelnumber(channel.number);
        }
      }
    }
  }
  t.set_subject(subject);
  t.set_description(doctor ? "Raised by monitoring: " + subject + ". Measurements attached to the alarm."
                           : subject + ". " + kTenantNotes[pick(kTenantNotes.size())]);
  const TicketState state = stateMix[pick(stateMix.size())];
  t.set_state(state);

  // Newer tickets are likelier to be open; older ones to be closed.
  const bool open = state != TICKET_STATE_RESOLVED && state != TICKET_STATE_NOT_RESOLVED;
  // Open tickets are 10 minutes to 9 days old, closed ones 2 to 42 days. The lower bound of 2 days
  // leaves a closed ticket room for its history.
  const std::int64_t age = open ? std::uniform_int_distribution<std::int64_t>(10 * kMinute, 9 * kDay)(random)
                                : std::uniform_int_distribution<std::int64_t>(2 * kDay, kSpread)(random);
  std::int64_t at = nowMicros - age;
  setMicros(t.mutable_openedat(), at);
  const std::string opener = doctor ? "Doctor" : t.openedby();
  addEvent(t, at, opener, t.description(), TICKET_STATE_NEW, false);
  // Moves the ticket's clock forward by 5 minutes up to `most`, but not past one minute before
  // now. If a ticket opened 10 minutes ago draws a step of 60, the result is one minute ago. As
  // the opening is at least 10 minutes back, time never runs backwards, though late events may
  // share the same moment.
  auto later = [&](std::int64_t most) {
    at = std::min(nowMicros - kMinute,
                  at + std::uniform_int_distribution<std::int64_t>(5 * kMinute, most)(random));
    return at;
  };
  // One person writes all staff events of the ticket. The assignee is drawn separately and can be
  // someone else.
  const std::string staff = kStaff[pick(kStaff.size())];
  if (state != TICKET_STATE_NEW) {
    // Skips the first group: with 8 groups pick(7) gives 0 to 6, so the index runs from 1 to 7.
    const Group &group = groups_[1 + pick(groups_.size() - 1)];
    // Three in a hundred routed tickets go to the last group whatever was drawn, so that the old
    // queue is not left empty by chance alone.
    t.set_group(chance(0.03) ? groups_.back().id() : group.id());
    // A group without a name is shown by its id, so the text never reads "Routed to .".
    addEvent(t, later(4 * kHour), staff,
             "Routed to " + (group.name().empty() ? group.id() : group.name()) + ".",
             TICKET_STATE_ACKNOWLEDGED, true);
    if (chance(0.6)) {
      t.set_assignee(kStaff[pick(kStaff.size())]);
    }
  } else if (chance(0.1)) {
    // The id must equal that of the first group in the constructor. No event is written, because
    // the ticket is still new.
    t.set_group("first-line");
  }
  // Closed tickets pass through here as well, so their history shows work in progress before the
  // outcome.
  if (state == TICKET_STATE_IN_PROGRESS || state == TICKET_STATE_WAITING_FOR_TENANT || !open) {
    addEvent(t, later(8 * kHour), staff, kInternalNotes[pick(kInternalNotes.size())],
             TICKET_STATE_IN_PROGRESS, true);
    if (chance(0.5)) {
      addEvent(t, later(kDay), staff, "We are looking into it and will update you today.",
               TICKET_STATE_UNSPECIFIED, false);
    }
    if (chance(0.4)) {
      // Tickets from monitoring have no opener, so the reply is signed with the plain word
      // "Tenant".
      addEvent(t, later(kDay), t.openedby().empty() ? "Tenant" : t.openedby(),
               kTenantNotes[pick(kTenantNotes.size())], TICKET_STATE_UNSPECIFIED, false);
    }
  }
  if (state == TICKET_STATE_WAITING_FOR_TENANT) {
    addEvent(t, later(kDay), staff, "Please send us the serial number of an affected box.",
             TICKET_STATE_WAITING_FOR_TENANT, false);
  }
  if (!open) {
    const std::string resolution = state == TICKET_STATE_RESOLVED ? kResolutions[pick(kResolutions.size())]
                                                                  : kNotResolved[pick(kNotResolved.size())];
    t.set_resolution(resolution);
    addEvent(t, later(3 * kDay), staff, resolution, state, false);
    // The call above has just moved `at`, so the resolved time equals that of the closing event.
    // Setting it earlier would record the time of the event before.
    setMicros(t.mutable_resolvedat(), at);
  }
  setMicros(t.mutable_updatedat(), at);
  // The version starts at the number of events: a ticket that was opened and then routed has two
  // and gets version 2. It is at least 1, as the opening event is always there.
  t.set_version(t.events_size());
  return t;
}

// Holds the whole desk in memory, which suits small counts. A count of zero gives the groups and
// no tickets.
DemoDesk makeDemoDesk(std::int64_t nowMicros, int ticketCount) {
  DemoDeskMaker maker(nowMicros);
  DemoDesk desk;
  desk.groups = maker.groups();
  desk.tickets.reserve(static_cast<std::size_t>(ticketCount));
  for (int n = 0; n < ticketCount; ++n) {
    desk.tickets.push_back(maker.next());
  }
  return desk;
}

} // namespace norvale::deskd
