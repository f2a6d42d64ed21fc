<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>api_texts</name>
    <message>
        <source>Cannot reach the server (%1).</source>
        <translation>Der Server ist nicht erreichbar (%1).</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
</context>
<context>
    <name>desk_texts</name>
    <message>
        <source>Open a ticket first.</source>
        <translation>Öffnen Sie zuerst ein Ticket.</translation>
    </message>
    <message>
        <source>Wait for the last change to finish.</source>
        <translation>Warten Sie, bis die letzte Änderung abgeschlossen ist.</translation>
    </message>
    <message>
        <source>Someone else changed this ticket while you were working. It has been reloaded; check it and try again.</source>
        <translation>Jemand anderes hat dieses Ticket geändert, während Sie daran gearbeitet haben. Es wurde neu geladen; prüfen Sie es und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>Your account may read tickets but not change them (the dispatcher role is needed).</source>
        <translation>Ihr Konto darf Tickets lesen, aber nicht ändern (dafür ist die Rolle Disponent nötig).</translation>
    </message>
    <message>
        <source>Choose the group to route to.</source>
        <translation>Wählen Sie die Gruppe, an die weitergeleitet wird.</translation>
    </message>
    <message>
        <source>Write the note first.</source>
        <translation>Schreiben Sie zuerst die Notiz.</translation>
    </message>
    <message>
        <source>Not routed</source>
        <translation>Nicht zugewiesen</translation>
    </message>
    <message>
        <source>Write how it was resolved; the tenant will read it.</source>
        <translation>Schreiben Sie, wie es gelöst wurde; der Mandant liest das.</translation>
    </message>
    <message>
        <source>Write why it could not be resolved; the tenant will read it.</source>
        <translation>Schreiben Sie, warum es nicht gelöst werden konnte; der Mandant liest das.</translation>
    </message>
    <message>
        <source>New</source>
        <translation>Neu</translation>
    </message>
    <message>
        <source>Acknowledged</source>
        <translation>Angenommen</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>In Bearbeitung</translation>
    </message>
    <message>
        <source>Waiting for tenant</source>
        <translation>Wartet auf Mandanten</translation>
    </message>
    <message>
        <source>Resolved</source>
        <translation>Gelöst</translation>
    </message>
    <message>
        <source>Not resolved</source>
        <translation>Nicht gelöst</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Sonstiges</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>now</source>
        <translation>jetzt</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 Min.</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 Std. %2 Min.</translation>
    </message>
    <message>
        <source>%1 d</source>
        <translation>%1 T.</translation>
    </message>
    <message>
        <source>Your Keyvane account has no Norvale role yet. Ask an identity admin in Keyvane for dispatcher or viewer.</source>
        <translation>Ihr Keyvane-Konto hat noch keine Norvale-Rolle. Bitten Sie einen Identitätsadministrator in Keyvane um die Rolle Disponent oder Betrachter.</translation>
    </message>
    <message>
        <source>Finish your first sign-in in Keyvane (new password and second factor), then sign in here.</source>
        <translation>Schließen Sie Ihre erste Anmeldung in Keyvane ab (neues Passwort und zweiter Faktor) und melden Sie sich dann hier an.</translation>
    </message>
    <message>
        <source>Cannot reach Keyvane.</source>
        <translation>Keyvane ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>Your session ended. Sign in again.</source>
        <translation>Ihre Sitzung ist beendet. Melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>d MMM yyyy HH:mm</source>
        <comment>QDateTime pattern</comment>
        <translation>d. MMM yyyy, HH:mm</translation>
    </message>
</context>
<context>
    <name>groups_texts</name>
    <message>
        <source>Click a number to open those tickets in the inbox.</source>
        <translation>Klicken Sie auf eine Zahl, um diese Tickets im Posteingang zu öffnen.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Offen</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>Wartend</translation>
    </message>
    <message>
        <source>Resolved</source>
        <translation>Gelöst</translation>
    </message>
    <message>
        <source>Not resolved</source>
        <translation>Nicht gelöst</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>%1, group %2: %3</source>
        <translation>%1, Gruppe %2: %3</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
</context>
<context>
    <name>inbox_texts</name>
    <message>
        <source>changed since you last opened it</source>
        <translation>geändert, seit Sie es zuletzt geöffnet haben</translation>
    </message>
    <message>
        <source>All networks</source>
        <translation>Alle Netze</translation>
    </message>
    <message>
        <source>All groups</source>
        <translation>Alle Gruppen</translation>
    </message>
    <message>
        <source>Search tickets</source>
        <translation>Tickets durchsuchen</translation>
    </message>
    <message>
        <source>Showing %1 of %2 tickets.</source>
        <translation>%1 von %2 Tickets werden angezeigt.</translation>
    </message>
    <message>
        <source>Loading tickets…</source>
        <translation>Tickets werden geladen…</translation>
    </message>
    <message>
        <source>No tickets loaded</source>
        <translation>Keine Tickets geladen</translation>
    </message>
    <message>
        <source>No tickets here</source>
        <translation>Hier sind keine Tickets</translation>
    </message>
    <message>
        <source>open %1</source>
        <translation>offen seit %1</translation>
    </message>
    <message>
        <source>Ticket</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netz</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Betreff</translation>
    </message>
    <message>
        <source>From</source>
        <translation>Von</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Age / updated</source>
        <translation>Alter / aktualisiert</translation>
    </message>
    <message>
        <source>Tickets that match: %1. Loaded: %2 of %3.</source>
        <translation>Passende Tickets: %1. Geladen: %2 von %3.</translation>
    </message>
</context>
<context>
    <name>manifest_texts</name>
    <message>
        <source>The update manifest is too large.</source>
        <translation>Das Aktualisierungsmanifest ist zu groß.</translation>
    </message>
    <message>
        <source>The update manifest is not valid JSON.</source>
        <translation>Das Aktualisierungsmanifest ist kein gültiges JSON.</translation>
    </message>
    <message>
        <source>The update manifest is not an object.</source>
        <translation>Das Aktualisierungsmanifest ist kein Objekt.</translation>
    </message>
    <message>
        <source>The update manifest has an unknown schema.</source>
        <translation>Das Aktualisierungsmanifest hat ein unbekanntes Schema.</translation>
    </message>
    <message>
        <source>The update manifest is incomplete.</source>
        <translation>Das Aktualisierungsmanifest ist unvollständig.</translation>
    </message>
    <message>
        <source>The update manifest is signed with an unknown key (%1).</source>
        <translation>Das Aktualisierungsmanifest ist mit einem unbekannten Schlüssel signiert (%1).</translation>
    </message>
    <message>
        <source>The update signing key is not configured in this build; updates are refused.</source>
        <translation>Der Signaturschlüssel für Aktualisierungen ist in diesem Build nicht eingerichtet; Aktualisierungen werden abgelehnt.</translation>
    </message>
    <message>
        <source>The update manifest is not valid base64.</source>
        <translation>Das Aktualisierungsmanifest ist kein gültiges Base64.</translation>
    </message>
    <message>
        <source>The trusted key %1 is not 32 bytes.</source>
        <translation>Der vertrauenswürdige Schlüssel %1 ist nicht 32 Byte lang.</translation>
    </message>
    <message>
        <source>The update signature has the wrong length.</source>
        <translation>Die Signatur der Aktualisierung hat die falsche Länge.</translation>
    </message>
    <message>
        <source>The update manifest signature is wrong; it was not trusted.</source>
        <translation>Die Signatur des Aktualisierungsmanifests ist falsch; ihm wurde nicht vertraut.</translation>
    </message>
    <message>
        <source>The update payload is not valid JSON.</source>
        <translation>Der Inhalt der Aktualisierung ist kein gültiges JSON.</translation>
    </message>
    <message>
        <source>The update payload is not an object.</source>
        <translation>Der Inhalt der Aktualisierung ist kein Objekt.</translation>
    </message>
    <message>
        <source>The update payload has an unknown schema.</source>
        <translation>Der Inhalt der Aktualisierung hat ein unbekanntes Schema.</translation>
    </message>
    <message>
        <source>The update payload is incomplete.</source>
        <translation>Der Inhalt der Aktualisierung ist unvollständig.</translation>
    </message>
    <message>
        <source>The entry for %1 is not readable.</source>
        <translation>Der Eintrag für %1 ist nicht lesbar.</translation>
    </message>
    <message>
        <source>The app has no latest release.</source>
        <translation>Die App hat keine neueste Version.</translation>
    </message>
    <message>
        <source>The manifest is missing &quot;%1&quot;.</source>
        <translation>Im Manifest fehlt „%1“.</translation>
    </message>
    <message>
        <source>The release has no valid sha256.</source>
        <translation>Die Version hat keine gültige SHA-256-Prüfsumme.</translation>
    </message>
    <message>
        <source>The release has no valid size.</source>
        <translation>Die Version hat keine gültige Größe.</translation>
    </message>
    <message>
        <source>The update manifest is older than one already seen (%1 &lt; %2); it was refused.</source>
        <translation>Das Aktualisierungsmanifest ist älter als ein bereits gesehenes (%1 &lt; %2); es wurde abgelehnt.</translation>
    </message>
</context>
<context>
    <name>morvel_texts</name>
    <message>
        <source>Chosen</source>
        <translation>Ausgewählt</translation>
    </message>
    <message>
        <source>Ascending</source>
        <translation>Aufsteigend</translation>
    </message>
    <message>
        <source>Descending</source>
        <translation>Absteigend</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Posteingang</translation>
    </message>
    <message>
        <source>Groups</source>
        <translation>Gruppen</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Erledigt</translation>
    </message>
    <message>
        <source>Mail</source>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message>
        <source>Phone</source>
        <translation>Telefon</translation>
    </message>
    <message>
        <source>Label</source>
        <translation>Etikett</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Zuweisen</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Aktualisieren</translation>
    </message>
    <message>
        <source>Close menu</source>
        <translation>Menü schließen</translation>
    </message>
    <message>
        <source>Navigation</source>
        <translation>Navigation</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
</context>
<context>
    <name>palette_texts</name>
    <message>
        <source>Go to…</source>
        <translation>Gehe zu…</translation>
    </message>
    <message>
        <source>Save View…</source>
        <translation>Ansicht speichern…</translation>
    </message>
    <message>
        <source>Undo Delete View</source>
        <translation>Löschen der Ansicht widerrufen</translation>
    </message>
    <message>
        <source>Route…</source>
        <translation>Weiterleiten…</translation>
    </message>
    <message>
        <source>Set State…</source>
        <translation>Status setzen…</translation>
    </message>
    <message>
        <source>Add Note…</source>
        <translation>Notiz hinzufügen…</translation>
    </message>
    <message>
        <source>Command, ticket id, group, network or view</source>
        <translation>Befehl, Ticket-ID, Gruppe, Netz oder Ansicht</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Gehe zu</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Searching tickets…</source>
        <translation>Tickets werden gesucht…</translation>
    </message>
    <message>
        <source>Nothing matches.</source>
        <translation>Nichts gefunden.</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Ticket</source>
        <translation>Ticket</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netz</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Ansicht</translation>
    </message>
    <message>
        <source>Views</source>
        <translation>Ansichten</translation>
    </message>
    <message>
        <source>Save View</source>
        <translation>Ansicht speichern</translation>
    </message>
    <message>
        <source>Keeps the inbox&apos;s filters, search and sort under a name.</source>
        <translation>Speichert Filter, Suche und Sortierung des Posteingangs unter einem Namen.</translation>
    </message>
    <message>
        <source>Rename View</source>
        <translation>Ansicht umbenennen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Widerrufen</translation>
    </message>
    <message>
        <source>Give the view a name.</source>
        <translation>Geben Sie der Ansicht einen Namen.</translation>
    </message>
    <message>
        <source>A view&apos;s name has at most 80 characters.</source>
        <translation>Der Name einer Ansicht hat höchstens 80 Zeichen.</translation>
    </message>
    <message>
        <source>There are 100 views already. Delete one first.</source>
        <translation>Es gibt bereits 100 Ansichten. Löschen Sie zuerst eine.</translation>
    </message>
    <message>
        <source>Another view has this name.</source>
        <translation>Eine andere Ansicht hat diesen Namen.</translation>
    </message>
    <message>
        <source>Deleted the view “%1”.</source>
        <translation>Die Ansicht „%1“ wurde gelöscht.</translation>
    </message>
</context>
<context>
    <name>presence_texts</name>
    <message>
        <source>New ticket %1</source>
        <translation>Neues Ticket %1</translation>
    </message>
    <message>
        <source>%1 routed to %2</source>
        <translation>%1 an %2 zugewiesen</translation>
    </message>
    <message numerus="yes">
        <source>%n new tickets</source>
        <translation>
            <numerusform>%n neues Ticket</numerusform>
            <numerusform>%n neue Tickets</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>shared_texts</name>
    <message>
        <source>Norvale</source>
        <translation>Norvale</translation>
    </message>
    <message>
        <source>Sign out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Loading…</source>
        <translation>Wird geladen…</translation>
    </message>
    <message>
        <source>Inbox</source>
        <translation>Posteingang</translation>
    </message>
    <message>
        <source>By group</source>
        <translation>Nach Gruppe</translation>
    </message>
</context>
<context>
    <name>shell_texts</name>
    <message>
        <source>Live updates paused. Reconnecting; what is shown may be out of date.</source>
        <translation>Live-Aktualisierungen angehalten. Die Verbindung wird wiederhergestellt; die Anzeige ist möglicherweise nicht aktuell.</translation>
    </message>
    <message>
        <source>Cannot load tickets: %1</source>
        <translation>Tickets können nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Reconnecting</source>
        <translation>Verbindet erneut</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Verbindet</translation>
    </message>
    <message>
        <source>Viewer (read only)</source>
        <translation>Betrachter (nur lesen)</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>Bearbeiten</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>Window</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>About Norvale</source>
        <translation>Über Norvale</translation>
    </message>
    <message>
        <source>Sign Out</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Quit Norvale</source>
        <translation>Norvale beenden</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Hide Sidebar</source>
        <translation>Seitenleiste ausblenden</translation>
    </message>
    <message>
        <source>Show Sidebar</source>
        <translation>Seitenleiste einblenden</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>Neu laden</translation>
    </message>
    <message>
        <source>Enter Full Screen</source>
        <translation>Vollbild aktivieren</translation>
    </message>
    <message>
        <source>Exit Full Screen</source>
        <translation>Vollbild beenden</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoomen</translation>
    </message>
    <message>
        <source>Bring All to Front</source>
        <translation>Alle nach vorne bringen</translation>
    </message>
    <message>
        <source>Notify Me of New Tickets</source>
        <translation>Bei neuen Tickets benachrichtigen</translation>
    </message>
    <message>
        <source>Mark All as Read</source>
        <translation>Alle als gelesen markieren</translation>
    </message>
    <message>
        <source>No Norvale role</source>
        <translation>Keine Norvale-Rolle</translation>
    </message>
    <message>
        <source>Your account has no Norvale role; ask an identity admin in Keyvane for dispatcher or viewer.</source>
        <translation>Ihr Konto hat keine Norvale-Rolle; bitten Sie einen Identitätsadministrator in Keyvane um die Rolle Disponent oder Betrachter.</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
</context>
<context>
    <name>start_texts</name>
    <message>
        <source>This copy of Norvale is damaged: its server certificate is missing. Install it again.</source>
        <translation>Diese Kopie von Norvale ist beschädigt: Ihr Serverzertifikat fehlt. Installieren Sie sie erneut.</translation>
    </message>
    <message>
        <source>Signing in…</source>
        <translation>Anmeldung läuft…</translation>
    </message>
    <message>
        <source>Cannot reach the server</source>
        <translation>Der Server ist nicht erreichbar</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Sign in again</source>
        <translation>Erneut anmelden</translation>
    </message>
    <message>
        <source>Sign in with your staff account</source>
        <translation>Melden Sie sich mit Ihrem Mitarbeiterkonto an</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Code</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>123456</source>
        <translation>123456</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Enter the six-digit code from your authenticator.</source>
        <translation>Geben Sie den sechsstelligen Code aus Ihrer Authentifizierungs-App ein.</translation>
    </message>
</context>
<context>
    <name>ticket_texts</name>
    <message>
        <source>Tenant</source>
        <translation>Mandant</translation>
    </message>
    <message>
        <source>Automatic</source>
        <translation>Automatisch</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Unbekannt</translation>
    </message>
    <message numerus="yes">
        <source>same fault: %n networks</source>
        <translation>
            <numerusform>gleiche Störung: %n Netz</numerusform>
            <numerusform>gleiche Störung: %n Netze</numerusform>
        </translation>
    </message>
    <message>
        <source>Network</source>
        <translation>Netz</translation>
    </message>
    <message>
        <source>Topic</source>
        <translation>Thema</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppe</translation>
    </message>
    <message>
        <source>Assigned to</source>
        <translation>Zugewiesen an</translation>
    </message>
    <message>
        <source>Opened</source>
        <translation>Eröffnet</translation>
    </message>
    <message>
        <source>Updated</source>
        <translation>Aktualisiert</translation>
    </message>
    <message>
        <source>Closed</source>
        <translation>Geschlossen</translation>
    </message>
    <message>
        <source>Incident</source>
        <translation>Störung</translation>
    </message>
    <message>
        <source>Not routed yet</source>
        <translation>Noch nicht zugewiesen</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 by Morvel (automatic)</source>
        <translation>%1 von Morvel (automatisch)</translation>
    </message>
    <message>
        <source>Resolution (the tenant sees this)</source>
        <translation>Lösung (der Mandant sieht das)</translation>
    </message>
    <message>
        <source>Read only: your role may not change tickets.</source>
        <translation>Nur lesen: Ihre Rolle darf keine Tickets ändern.</translation>
    </message>
    <message>
        <source>Timeline</source>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>No events yet.</source>
        <translation>Noch keine Ereignisse.</translation>
    </message>
    <message>
        <source>Internal, not shown to the tenant</source>
        <translation>Intern, für den Mandanten nicht sichtbar</translation>
    </message>
    <message>
        <source>Close ticket</source>
        <translation>Ticket schließen</translation>
    </message>
    <message>
        <source>Route…</source>
        <translation>Zuweisen…</translation>
    </message>
    <message>
        <source>Set state…</source>
        <translation>Status setzen…</translation>
    </message>
    <message>
        <source>Add note</source>
        <translation>Notiz hinzufügen</translation>
    </message>
    <message>
        <source>Internal</source>
        <translation>Intern</translation>
    </message>
    <message>
        <source>To tenant</source>
        <translation>An Mandanten</translation>
    </message>
    <message>
        <source>Internal note (stays at Morvel)</source>
        <translation>Interne Notiz (bleibt bei Morvel)</translation>
    </message>
    <message>
        <source>Note to the tenant (they will read it)</source>
        <translation>Notiz an den Mandanten (er wird sie lesen)</translation>
    </message>
    <message>
        <source>The tenant will see this note, from &quot;Morvel&quot;.</source>
        <translation>Der Mandant sieht diese Notiz, als Absender „Morvel“.</translation>
    </message>
    <message>
        <source>Routed.</source>
        <translation>Zugewiesen.</translation>
    </message>
    <message>
        <source>State changed.</source>
        <translation>Status geändert.</translation>
    </message>
    <message>
        <source>Internal note added.</source>
        <translation>Interne Notiz hinzugefügt.</translation>
    </message>
    <message>
        <source>Note sent to the tenant.</source>
        <translation>Notiz an den Mandanten gesendet.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Route ticket %1</source>
        <translation>Ticket %1 zuweisen</translation>
    </message>
    <message>
        <source>A new ticket becomes Acknowledged.</source>
        <translation>Ein neues Ticket wird dabei Angenommen.</translation>
    </message>
    <message>
        <source>Route</source>
        <translation>Zuweisen</translation>
    </message>
    <message>
        <source>Choose a group</source>
        <translation>Gruppe auswählen</translation>
    </message>
    <message>
        <source>Person</source>
        <translation>Person</translation>
    </message>
    <message>
        <source>Optional</source>
        <translation>Optional</translation>
    </message>
    <message>
        <source>Note</source>
        <translation>Notiz</translation>
    </message>
    <message>
        <source>Optional, internal</source>
        <translation>Optional, intern</translation>
    </message>
    <message>
        <source>Set state of %1</source>
        <translation>Status von %1 setzen</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Sichern</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Lösung</translation>
    </message>
    <message>
        <source>Required: how it was resolved</source>
        <translation>Erforderlich: wie es gelöst wurde</translation>
    </message>
    <message>
        <source>Required: why it could not be resolved</source>
        <translation>Erforderlich: warum es nicht gelöst werden konnte</translation>
    </message>
    <message>
        <source>The tenant will see: %1</source>
        <translation>Der Mandant sieht: %1</translation>
    </message>
    <message>
        <source>The tenant will see: (nothing yet)</source>
        <translation>Der Mandant sieht: (noch nichts)</translation>
    </message>
    <message>
        <source>Note kind</source>
        <translation>Art der Notiz</translation>
    </message>
    <message>
        <source>Show the whole text</source>
        <translation>Den ganzen Text anzeigen</translation>
    </message>
</context>
<context>
    <name>update_texts</name>
    <message>
        <source>Checking…</source>
        <translation>Wird geprüft…</translation>
    </message>
    <message>
        <source>Downloading… %1%</source>
        <translation>Wird geladen… %1 %</translation>
    </message>
    <message>
        <source>Checking the update…</source>
        <translation>Aktualisierung wird geprüft…</translation>
    </message>
    <message>
        <source>Restarting…</source>
        <translation>Neustart…</translation>
    </message>
    <message>
        <source>%1 %2 is available</source>
        <translation>%1 %2 ist verfügbar</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>Später</translation>
    </message>
    <message>
        <source>Update now</source>
        <translation>Jetzt aktualisieren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Try again</source>
        <translation>Erneut versuchen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Update required</source>
        <translation>Aktualisierung erforderlich</translation>
    </message>
    <message>
        <source>Software update</source>
        <translation>Softwareaktualisierung</translation>
    </message>
    <message>
        <source>%1 %2 can no longer be used.</source>
        <translation>%1 %2 kann nicht mehr verwendet werden.</translation>
    </message>
    <message>
        <source>Looking for the new version…</source>
        <translation>Neue Version wird gesucht…</translation>
    </message>
    <message>
        <source>The new version is not available from the update store yet.</source>
        <translation>Die neue Version ist im Aktualisierungsspeicher noch nicht verfügbar.</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Aktualisierungen suchen…</translation>
    </message>
</context>
<context>
    <name>updater_texts</name>
    <message>
        <source>The update store did not answer in time.</source>
        <translation>Der Aktualisierungsspeicher hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>The update server did not answer in time.</source>
        <translation>Der Aktualisierungsserver hat nicht rechtzeitig geantwortet.</translation>
    </message>
    <message>
        <source>Cannot reach the update store (%1).</source>
        <translation>Der Aktualisierungsspeicher ist nicht erreichbar (%1).</translation>
    </message>
    <message>
        <source>Cannot reach the update server (%1).</source>
        <translation>Der Aktualisierungsserver ist nicht erreichbar (%1).</translation>
    </message>
    <message>
        <source>The update store could not be trusted (%1).</source>
        <translation>Dem Aktualisierungsspeicher konnte nicht vertraut werden (%1).</translation>
    </message>
    <message>
        <source>The update server could not be trusted (%1).</source>
        <translation>Dem Aktualisierungsserver konnte nicht vertraut werden (%1).</translation>
    </message>
    <message>
        <source>The update store answered %1.</source>
        <translation>Der Aktualisierungsspeicher antwortete mit %1.</translation>
    </message>
    <message>
        <source>The update server answered %1.</source>
        <translation>Der Aktualisierungsserver antwortete mit %1.</translation>
    </message>
    <message>
        <source>The update address is not a secure web address.</source>
        <translation>Die Aktualisierungsadresse ist keine sichere Webadresse.</translation>
    </message>
    <message>
        <source>The update manifest is too large.</source>
        <translation>Das Aktualisierungsmanifest ist zu groß.</translation>
    </message>
    <message>
        <source>Cannot check for updates: %1</source>
        <translation>Nach Aktualisierungen kann nicht gesucht werden: %1</translation>
    </message>
    <message>
        <source>%1 is up to date (%2).</source>
        <translation>%1 ist auf dem neuesten Stand (%2).</translation>
    </message>
    <message>
        <source>There is no newer version in the update store to install.</source>
        <translation>Im Aktualisierungsspeicher gibt es keine neuere Version zum Installieren.</translation>
    </message>
    <message>
        <source>The update failed: %1</source>
        <translation>Die Aktualisierung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The download is larger than announced; it was stopped.</source>
        <translation>Der Download ist größer als angekündigt; er wurde abgebrochen.</translation>
    </message>
    <message>
        <source>The download is incomplete (%1 of %2 bytes).</source>
        <translation>Der Download ist unvollständig (%1 von %2 Byte).</translation>
    </message>
    <message>
        <source>The download does not match its checksum; it was discarded.</source>
        <translation>Der Download passt nicht zu seiner Prüfsumme; er wurde verworfen.</translation>
    </message>
    <message>
        <source>The update could not be unpacked: %1</source>
        <translation>Die Aktualisierung konnte nicht entpackt werden: %1</translation>
    </message>
    <message>
        <source>The update does not contain exactly one app.</source>
        <translation>Die Aktualisierung enthält nicht genau eine App.</translation>
    </message>
    <message>
        <source>The update is for another app (%1), not %2.</source>
        <translation>Die Aktualisierung ist für eine andere App (%1), nicht für %2.</translation>
    </message>
    <message>
        <source>The update is build %1, not the announced build %2.</source>
        <translation>Die Aktualisierung ist Build %1, nicht der angekündigte Build %2.</translation>
    </message>
    <message>
        <source>The update failed its signature check: %1</source>
        <translation>Die Signaturprüfung der Aktualisierung ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The update has no %1.</source>
        <translation>Der Aktualisierung fehlt %1.</translation>
    </message>
    <message>
        <source>This copy of %1 is not running from an app bundle, so it cannot update itself.</source>
        <translation>Diese Kopie von %1 läuft nicht aus einem App-Bundle und kann sich daher nicht selbst aktualisieren.</translation>
    </message>
    <message>
        <source>Move %1 to Applications first, then open it from there.</source>
        <translation>Verschieben Sie %1 zuerst in den Ordner „Programme“ und öffnen Sie es dann dort.</translation>
    </message>
    <message>
        <source>%1 cannot update itself here: other accounts can change %2. Move %1 to a folder that only you can change.</source>
        <translation>%1 kann sich hier nicht selbst aktualisieren: Andere Konten können %2 ändern. Verschieben Sie %1 in einen Ordner, den nur Sie ändern können.</translation>
    </message>
    <message>
        <source>The last update could not be completed; %1 is still installed.</source>
        <translation>Die letzte Aktualisierung konnte nicht abgeschlossen werden; %1 ist weiterhin installiert.</translation>
    </message>
    <message>
        <source>The last update could not be completed, and no copy of %1 is left at %2.</source>
        <translation>Die letzte Aktualisierung konnte nicht abgeschlossen werden, und unter %2 ist keine Kopie von %1 mehr vorhanden.</translation>
    </message>
    <message>
        <source>%1 was installed, but the update helper could not write its log.</source>
        <translation>%1 wurde installiert, aber das Aktualisierungsprogramm konnte sein Protokoll nicht schreiben.</translation>
    </message>
    <message>
        <source>An earlier update of %1 is still being installed; try again in a minute.</source>
        <translation>Eine frühere Aktualisierung von %1 wird noch installiert; versuchen Sie es in einer Minute erneut.</translation>
    </message>
    <message>
        <source>This version is no longer supported (build %1, minimum %2).</source>
        <translation>Diese Version wird nicht mehr unterstützt (Build %1, mindestens %2).</translation>
    </message>
    <message>
        <source>This version (build %1) has been withdrawn.</source>
        <translation>Diese Version (Build %1) wurde zurückgezogen.</translation>
    </message>
    <message>
        <source>The server requires build %1 or newer (this is build %2).</source>
        <translation>Der Server verlangt Build %1 oder neuer (dies ist Build %2).</translation>
    </message>
    <message>
        <source>The server refused this version.</source>
        <translation>Der Server hat diese Version abgelehnt.</translation>
    </message>
    <message>
        <source>Version %1 %2 (%3)</source>
        <translation>Version %1 %2 (%3)</translation>
    </message>
</context>
</TS>
