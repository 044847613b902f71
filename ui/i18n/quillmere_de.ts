<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CommandLine</name>
    <message>
        <source>Moves or copies the files you tick from a folder tree into one folder.</source>
        <translation>Verschiebt oder kopiert die ausgewählten Dateien aus einem Ordnerbaum in einen einzigen Ordner.</translation>
    </message>
    <message>
        <source>folder</source>
        <extracomment>The name of the one argument in the help&apos;s list of arguments; the same word as in &quot;[folder]&quot;.</extracomment>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>The folder to open; a path that is not a folder is ignored.</source>
        <translation>Der zu öffnende Ordner; ein Pfad, der kein Ordner ist, wird ignoriert.</translation>
    </message>
    <message>
        <source>[folder]</source>
        <extracomment>The one argument in the help&apos;s usage line: optional, hence the brackets.</extracomment>
        <translation>[Ordner]</translation>
    </message>
</context>
<context>
    <name>ConflictStrategy</name>
    <message>
        <source>Auto-Rename duplicates</source>
        <translation>Gleichnamige umbenennen</translation>
    </message>
    <message>
        <source>Skip duplicates</source>
        <translation>Gleichnamige überspringen</translation>
    </message>
    <message>
        <source>Overwrite existing</source>
        <translation>Vorhandene ersetzen</translation>
    </message>
    <message>
        <source>The file takes the first free name: name (1).ext, name (2).ext, and so on.</source>
        <translation>Die Datei erhält den ersten freien Namen: name (1).ext, name (2).ext usw.</translation>
    </message>
    <message>
        <source>The file stays where it is and is counted as skipped.</source>
        <translation>Die Datei bleibt, wo sie ist, und wird als übersprungen gezählt.</translation>
    </message>
    <message>
        <source>The file replaces the one at its target, which goes to the trash.</source>
        <translation>Die Datei ersetzt die gleichnamige Datei am Ziel; diese kommt in den Papierkorb.</translation>
    </message>
</context>
<context>
    <name>RunReport</name>
    <message numerus="yes">
        <source>%Ln emptied subfolder(s)</source>
        <translation>
            <numerusform>%Ln geleerter Unterordner</numerusform>
            <numerusform>%Ln geleerte Unterordner</numerusform>
        </translation>
    </message>
    <message>
        <source>From: %1
Into: %2%3
</source>
        <translation>Von: %1
Nach: %2%3
</translation>
    </message>
    <message>
        <source> (in category folders)</source>
        <translation> (in Kategorieordnern)</translation>
    </message>
    <message>
        <source>
• %1 moved</source>
        <translation>
• %1 verschoben</translation>
    </message>
    <message>
        <source>
• %1 copied</source>
        <translation>
• %1 kopiert</translation>
    </message>
    <message>
        <source>, %1 of them under a new name as theirs is taken</source>
        <translation>, %1 davon unter neuem Namen, da ihr Name bereits vergeben ist</translation>
    </message>
    <message>
        <source>• %1 replace a file of the same name; the replaced files go to the trash
</source>
        <translation>• Durch %1 wird jeweils eine gleichnamige Datei ersetzt; die ersetzten Dateien kommen in den Papierkorb
</translation>
    </message>
    <message>
        <source>• %1 skipped, as their names are taken
</source>
        <translation>• %1 übersprungen, da ihr Name bereits vergeben ist
</translation>
    </message>
    <message>
        <source>• %1 already in place, left as they are
</source>
        <translation>• %1 bereits am Zielort, unverändert belassen
</translation>
    </message>
    <message>
        <source>• %1 removed
</source>
        <translation>• %1 entfernt
</translation>
    </message>
    <message>
        <source>• %1 error(s) would occur; a dry run lists them
</source>
        <translation>• Zu erwartende Fehler: %1; ein Probelauf listet sie auf
</translation>
    </message>
    <message>
        <source>• The source folder goes to the trash afterwards
</source>
        <translation>• Der Quellordner kommt anschließend in den Papierkorb
</translation>
    </message>
    <message>
        <source>• %1 of the listed files are gone since the list was made
</source>
        <translation>• Seit dem Erstellen der Liste nicht mehr vorhanden: %1 der aufgelisteten Dateien
</translation>
    </message>
    <message>
        <source>• %1 of the listed files have changed since the list was made
</source>
        <translation>• Seit dem Erstellen der Liste verändert: %1 der aufgelisteten Dateien
</translation>
    </message>
    <message>
        <source>  Refresh (F5) lists the folder as it is now.
</source>
        <translation>  Aktualisieren (F5) listet den Ordner in seinem jetzigen Zustand auf.
</translation>
    </message>
    <message>
        <source>Stopped after %1 of %2</source>
        <translation>Abgebrochen nach %1 von %2</translation>
    </message>
    <message>
        <source>Finished with %1 error(s)</source>
        <translation>Abgeschlossen – Fehler: %1</translation>
    </message>
    <message>
        <source>Operation Finished</source>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>%1 would get a new name, as theirs is taken.
</source>
        <translation>Für %1 würde jeweils ein neuer Name gewählt, da der ursprüngliche bereits vergeben ist.
</translation>
    </message>
    <message>
        <source>%1 got a new name, as theirs was taken.
</source>
        <translation>Für %1 wurde jeweils ein neuer Name gewählt, da der ursprüngliche bereits vergeben war.
</translation>
    </message>
    <message>
        <source>%1 would replace a file of the same name, which would go to the trash.
</source>
        <translation>Durch %1 würde jeweils eine gleichnamige Datei ersetzt; diese käme in den Papierkorb.
</translation>
    </message>
    <message>
        <source>%1 replaced a file of the same name; the replaced files are in the trash.
</source>
        <translation>Durch %1 wurde jeweils eine gleichnamige Datei ersetzt; die ersetzten Dateien liegen im Papierkorb.
</translation>
    </message>
    <message>
        <source>%1 already in place.
</source>
        <translation>%1 bereits am Zielort.
</translation>
    </message>
    <message>
        <source>%1 would be removed.
</source>
        <translation>Zu entfernen: %1.
</translation>
    </message>
    <message>
        <source>%1 removed.
</source>
        <translation>%1 entfernt.
</translation>
    </message>
    <message>
        <source>The source folder would go to the trash.
</source>
        <translation>Der Quellordner käme in den Papierkorb.
</translation>
    </message>
    <message>
        <source>The source folder was deleted.
</source>
        <translation>Der Quellordner wurde gelöscht.
</translation>
    </message>
    <message>
        <source>The source folder is in the trash, and can be restored from there.
</source>
        <translation>Der Quellordner liegt im Papierkorb und kann von dort wiederhergestellt werden.
</translation>
    </message>
    <message>
        <source>%1 could not be placed: the output log says why.
</source>
        <translation>%1 nicht eingeordnet; die Gründe stehen im Ausgabeprotokoll.
</translation>
    </message>
    <message>
        <source>Each name begins with its folders: 2019/12-24/photo.jpg becomes “2019 - 12-24 - photo.jpg”.
</source>
        <translation>Jeder Name beginnt mit seinen Ordnern: aus 2019/12-24/photo.jpg wird „2019 - 12-24 - photo.jpg“.
</translation>
    </message>
    <message>
        <source>A file whose name is taken by the same bytes is kept once; the duplicate goes to the trash.
</source>
        <translation>Eine Datei, deren Name schon von denselben Bytes belegt ist, bleibt einmal erhalten; das Duplikat kommt in den Papierkorb.
</translation>
    </message>
    <message>
        <source>A file whose name is taken by the same bytes is kept once; the duplicate is not copied.
</source>
        <translation>Eine Datei, deren Name schon von denselben Bytes belegt ist, bleibt einmal erhalten; das Duplikat wird nicht kopiert.
</translation>
    </message>
    <message numerus="yes">
        <source>• %Ln file(s) identical to the file at their name: they go to the trash
</source>
        <translation>
            <numerusform>• %Ln Datei gleicht der Datei unter ihrem Namen: sie kommt in den Papierkorb
</numerusform>
            <numerusform>• %Ln Dateien gleichen den Dateien unter ihren Namen: sie kommen in den Papierkorb
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>• %Ln file(s) identical to the file at their name: they are not copied
</source>
        <translation>
            <numerusform>• %Ln Datei gleicht der Datei unter ihrem Namen: sie wird nicht kopiert
</numerusform>
            <numerusform>• %Ln Dateien gleichen den Dateien unter ihren Namen: sie werden nicht kopiert
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name, not copied.
</source>
        <translation>
            <numerusform>%Ln Datei gleicht der Datei unter ihrem Namen, nicht kopiert.
</numerusform>
            <numerusform>%Ln Dateien gleichen den Dateien unter ihren Namen, nicht kopiert.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name would go to the trash.
</source>
        <translation>
            <numerusform>%Ln Datei gleicht der Datei unter ihrem Namen und käme in den Papierkorb.
</numerusform>
            <numerusform>%Ln Dateien gleichen den Dateien unter ihren Namen und kämen in den Papierkorb.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name went to the trash; undo brings them back.
</source>
        <translation>
            <numerusform>%Ln Datei gleicht der Datei unter ihrem Namen und liegt im Papierkorb; Rückgängig holt sie zurück.
</numerusform>
            <numerusform>%Ln Dateien gleichen den Dateien unter ihren Namen und liegen im Papierkorb; Rückgängig holt sie zurück.
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunText</name>
    <message>
        <source>Folder not opened</source>
        <translation>Ordner nicht geöffnet</translation>
    </message>
    <message>
        <source>Protected folder</source>
        <translation>Geschützter Ordner</translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln Datei</numerusform>
            <numerusform>%Ln Dateien</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 files/s restored</source>
        <translation>%1 Dateien/s wiederhergestellt</translation>
    </message>
    <message>
        <source>%1 files/s</source>
        <translation>%1 Dateien/s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 · about %2 left</source>
        <translation>%1 · noch etwa %2</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>Abgeschlossen</translation>
    </message>
    <message>
        <source>Interrupted</source>
        <translation>Unterbrochen</translation>
    </message>
    <message>
        <source>Partly undone</source>
        <translation>Teilweise rückgängig gemacht</translation>
    </message>
    <message>
        <source>Running</source>
        <translation>Läuft</translation>
    </message>
    <message>
        <source>going now</source>
        <translation>läuft gerade</translation>
    </message>
    <message numerus="yes">
        <source>stopped after %1 of %Ln file(s) moved</source>
        <translation>
            <numerusform>unterbrochen, %1 von %Ln Datei verschoben</numerusform>
            <numerusform>unterbrochen, %1 von %Ln Dateien verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %1 of %Ln file(s) copied</source>
        <translation>
            <numerusform>unterbrochen, %1 von %Ln Datei kopiert</numerusform>
            <numerusform>unterbrochen, %1 von %Ln Dateien kopiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %Ln file(s) moved</source>
        <translation>
            <numerusform>unterbrochen, %Ln Datei verschoben</numerusform>
            <numerusform>unterbrochen, %Ln Dateien verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %Ln file(s) copied</source>
        <translation>
            <numerusform>unterbrochen, %Ln Datei kopiert</numerusform>
            <numerusform>unterbrochen, %Ln Dateien kopiert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln file(s) left to undo</source>
        <translation>
            <numerusform>%1 von %Ln Datei noch rückgängig zu machen</numerusform>
            <numerusform>%1 von %Ln Dateien noch rückgängig zu machen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) moved</source>
        <translation>
            <numerusform>%Ln Datei verschoben</numerusform>
            <numerusform>%Ln Dateien verschoben</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) copied</source>
        <translation>
            <numerusform>%Ln Datei kopiert</numerusform>
            <numerusform>%Ln Dateien kopiert</numerusform>
        </translation>
    </message>
    <message>
        <source>the run of %1 on %2 (%3)</source>
        <translation>der Durchlauf vom %1 in %2 (%3)</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::ActionRow</name>
    <message>
        <source>Flatten Folder</source>
        <translation>Ordner zusammenführen</translation>
    </message>
    <message>
        <source>Undo Last</source>
        <translation>Rückgängig machen</translation>
    </message>
    <message>
        <source>History</source>
        <extracomment>The button that opens the list of every recorded run.</extracomment>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Every recorded run (Ctrl+H)</source>
        <translation>Alle aufgezeichneten Durchläufe (Ctrl+H)</translation>
    </message>
    <message>
        <source>Run, or stop the run (Ctrl+Return)</source>
        <translation>Durchlauf starten oder abbrechen (Ctrl+Return)</translation>
    </message>
    <message>
        <source>Put back the files of the last run (Ctrl+Z)</source>
        <translation>Dateien des letzten Durchlaufs an ihren ursprünglichen Ort zurückbringen (Ctrl+Z)</translation>
    </message>
    <message>
        <source>Preview Simulation (%1)</source>
        <extracomment>The main button with the dry run on; %1 is the number of ticked files.</extracomment>
        <translation>Probelauf starten (%1)</translation>
    </message>
    <message>
        <source>Flatten All (%1)</source>
        <extracomment>The main button with every file ticked; %1 is their number.</extracomment>
        <translation>Alle zusammenführen (%1)</translation>
    </message>
    <message>
        <source>Flatten Selected (%1)</source>
        <extracomment>The main button with some files ticked; %1 is their number.</extracomment>
        <translation>Auswahl zusammenführen (%1)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <extracomment>The main button while a run is under way: stops the run.</extracomment>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::AppDialog</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::BuyCoffeeButton</name>
    <message>
        <source>Buy me a coffee</source>
        <translation>Einen Kaffee spendieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>If Quillmere saved you time and brought a smile, consider supporting its development!</source>
        <translation>Wenn Quillmere Ihnen Zeit gespart und ein Lächeln geschenkt hat, unterstützen Sie doch seine Weiterentwicklung!</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::DesktopNotifier</name>
    <message>
        <source>Quillmere: the run has ended</source>
        <extracomment>The summary of the desktop notification sent when a long run ends; its body is the status.</extracomment>
        <translation>Quillmere: Der Durchlauf ist beendet</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::DestRow</name>
    <message>
        <source>Set different</source>
        <extracomment>Chooses a destination folder other than the source.</extracomment>
        <translation>Anderen wählen</translation>
    </message>
    <message>
        <source>Clear destination</source>
        <translation>Zielordner abwählen</translation>
    </message>
    <message>
        <source>Same as source folder (flatten in-place)</source>
        <translation>Wie Quellordner (direkt darin zusammenführen)</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::DryRunBadge</name>
    <message>
        <source>DRY RUN MODE</source>
        <translation>PROBELAUF-MODUS</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::FileListBox</name>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>Select a folder to see its files</source>
        <translation>Wählen Sie einen Ordner, um seine Dateien zu sehen</translation>
    </message>
    <message>
        <source>No matching files found</source>
        <translation>Keine passenden Dateien gefunden</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::FileListSection</name>
    <message>
        <source>All</source>
        <comment>category pill: files of every kind</comment>
        <translation>Alle</translation>
    </message>
    <message>
        <source>Images</source>
        <comment>category pill</comment>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Videos</source>
        <comment>category pill</comment>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Docs</source>
        <comment>category pill: documents</comment>
        <translation>Dokumente</translation>
    </message>
    <message>
        <source>Audio</source>
        <comment>category pill</comment>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Archives</source>
        <comment>category pill</comment>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Others</source>
        <comment>category pill: files no other pill takes</comment>
        <translation>Sonstige</translation>
    </message>
    <message>
        <source>All</source>
        <comment>link: ticks every file shown</comment>
        <translation>Alle</translation>
    </message>
    <message>
        <source>None</source>
        <comment>link: unticks every file shown</comment>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Files</source>
        <translation>Dateien</translation>
    </message>
    <message>
        <source>%1 / %2 selected</source>
        <extracomment>How many of the files shown are ticked: &quot;4 / 5 selected&quot;.</extracomment>
        <translation>%1 / %2 ausgewählt</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::FileRowModel</name>
    <message>
        <source>%1, in %2</source>
        <extracomment>A file named for a screen reader: its name, then the folder it is in.</extracomment>
        <translation>%1, in %2</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::FilterBox</name>
    <message>
        <source>Clear filter</source>
        <translation>Filter leeren</translation>
    </message>
    <message>
        <source>Filter files by name</source>
        <translation>Dateien nach Namen filtern</translation>
    </message>
    <message>
        <source>Filter files by name…</source>
        <translation>Dateien nach Namen filtern…</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::FolderChip</name>
    <message>
        <source>Clear</source>
        <comment>verb: forget the chosen folder</comment>
        <translation>Abwählen</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::HeaderBar</name>
    <message>
        <source>Quillmere icon</source>
        <translation>Quillmere-Symbol</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::HomePageState</name>
    <message>
        <source>The last run on %1 stopped after %2 of %3.</source>
        <translation>Der letzte Durchlauf in %1 wurde nach %2 von %3 unterbrochen.</translation>
    </message>
    <message>
        <source>The last run on %1 stopped after %2.</source>
        <translation>Der letzte Durchlauf in %1 wurde nach %2 unterbrochen.</translation>
    </message>
    <message>
        <source>&quot;Undo it&quot; puts those files back where they were; &quot;Keep as it is&quot; leaves them where they are now, and the run stays in the history.</source>
        <translation>„Rückgängig machen“ bringt diese Dateien an ihren ursprünglichen Ort zurück; „So belassen“ lässt sie, wo sie jetzt sind, und der Durchlauf bleibt im Verlauf.</translation>
    </message>
    <message>
        <source>Interrupted run</source>
        <translation>Unterbrochener Durchlauf</translation>
    </message>
    <message>
        <source>Decide later</source>
        <translation>Später entscheiden</translation>
    </message>
    <message>
        <source>Keep as it is</source>
        <translation>So belassen</translation>
    </message>
    <message>
        <source>Undo it</source>
        <translation>Rückgängig machen</translation>
    </message>
    <message>
        <source>History not changed</source>
        <translation>Verlauf nicht geändert</translation>
    </message>
    <message>
        <source>Forget %1?

Its record goes to the trash, where it can be recovered. Its files stay where they are now, and it can no longer be undone from here.</source>
        <translation>Soll %1 vergessen werden?

Seine Aufzeichnung kommt in den Papierkorb und kann von dort wiederhergestellt werden. Seine Dateien bleiben, wo sie jetzt sind, und er kann hier nicht mehr rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>Left to undo:</source>
        <translation>Noch rückgängig zu machen:</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>can still be put back</source>
        <translation>kann noch zurückgebracht werden</translation>
    </message>
    <message>
        <source>and %1 more</source>
        <translation>und %1 weitere</translation>
    </message>
    <message>
        <source>Its record could not be read: %1</source>
        <translation>Seine Aufzeichnung konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
        <source>Forget this run?</source>
        <translation>Diesen Durchlauf vergessen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Forget</source>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>The folder %1 is no longer there.</source>
        <translation>Der Ordner %1 ist nicht mehr vorhanden.</translation>
    </message>
    <message>
        <source>The folder %1 could not be opened in the file manager.</source>
        <translation>Der Ordner %1 konnte nicht im Dateimanager geöffnet werden.</translation>
    </message>
    <message>
        <source>Stop the run and close?

The files handled so far stay where they are now, and the run stays in the history, where it can be undone.</source>
        <translation>Durchlauf abbrechen und schließen?

Die bisher verarbeiteten Dateien bleiben, wo sie jetzt sind, und der Durchlauf bleibt im Verlauf, wo er rückgängig gemacht werden kann.</translation>
    </message>
    <message>
        <source>Stop the run and close?

The undo stops before its next file; what it has not put back stays in the history, to undo later.</source>
        <translation>Durchlauf abbrechen und schließen?

Das Rückgängigmachen endet vor der nächsten Datei; was noch nicht zurückgebracht wurde, bleibt im Verlauf und kann später rückgängig gemacht werden.</translation>
    </message>
    <message>
        <source>A run is under way</source>
        <translation>Ein Durchlauf ist im Gange</translation>
    </message>
    <message>
        <source>Keep running</source>
        <translation>Weiterlaufen lassen</translation>
    </message>
    <message>
        <source>Stop and close</source>
        <translation>Abbrechen und schließen</translation>
    </message>
    <message>
        <source>Select a valid source folder first.</source>
        <translation>Wählen Sie zuerst einen gültigen Quellordner aus.</translation>
    </message>
    <message>
        <source>No source folder</source>
        <translation>Kein Quellordner</translation>
    </message>
    <message>
        <source>Processing…</source>
        <translation>Wird verarbeitet…</translation>
    </message>
    <message>
        <source>Restoring…</source>
        <translation>Wird wiederhergestellt…</translation>
    </message>
    <message>
        <source>Checking what the run will do…</source>
        <translation>Wird geprüft, was der Durchlauf bewirken wird…</translation>
    </message>
    <message>
        <source>Undo failed: %1</source>
        <translation>Rückgängig machen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Flatten failed: %1</source>
        <translation>Zusammenführen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Undo Failed

%1</source>
        <translation>Rückgängig machen fehlgeschlagen

%1</translation>
    </message>
    <message>
        <source>Flatten Failed

%1</source>
        <translation>Zusammenführen fehlgeschlagen

%1</translation>
    </message>
    <message>
        <source>Undo report</source>
        <translation>Bericht: Rückgängig machen</translation>
    </message>
    <message>
        <source>Flatten report</source>
        <translation>Bericht: Zusammenführen</translation>
    </message>
    <message>
        <source>No files selected</source>
        <translation>Keine Dateien ausgewählt</translation>
    </message>
    <message>
        <source>Select at least one file to flatten.</source>
        <translation>Wählen Sie mindestens eine Datei zum Zusammenführen aus.</translation>
    </message>
    <message>
        <source>Destination not allowed</source>
        <translation>Zielordner nicht zulässig</translation>
    </message>
    <message>
        <source>Destination folder cannot be inside the source folder.</source>
        <translation>Der Zielordner darf nicht innerhalb des Quellordners liegen.</translation>
    </message>
    <message>
        <source>the same folder</source>
        <translation>denselben Ordner</translation>
    </message>
    <message>
        <source>%1 (organized by category)</source>
        <translation>%1 (nach Kategorien sortiert)</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be moved into: %1</source>
        <translation>
            <numerusform>%n Datei wird verschoben in: %1</numerusform>
            <numerusform>%n Dateien werden verschoben in: %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be copied into: %1</source>
        <translation>
            <numerusform>%n Datei wird kopiert in: %1</numerusform>
            <numerusform>%n Dateien werden kopiert in: %1</numerusform>
        </translation>
    </message>
    <message>
        <source>A run of this size is not checked beforehand: a dry run shows what it will do to each file.</source>
        <translation>Ein Durchlauf dieser Größe wird nicht vorab geprüft: Ein Probelauf zeigt, was er mit jeder einzelnen Datei tun wird.</translation>
    </message>
    <message>
        <source>The source folder will be deleted afterward.</source>
        <translation>Der Quellordner wird anschließend gelöscht.</translation>
    </message>
    <message>
        <source>Confirm flatten</source>
        <translation>Zusammenführen bestätigen</translation>
    </message>
    <message numerus="yes">
        <source>Dry Run Preview: %n file(s) simulated</source>
        <translation>
            <numerusform>Probelauf: %n Datei simuliert</numerusform>
            <numerusform>Probelauf: %n Dateien simuliert</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) processed</source>
        <translation>
            <numerusform>%n Datei verarbeitet</numerusform>
            <numerusform>%n Dateien verarbeitet</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n skipped</source>
        <translation>
            <numerusform>, %n übersprungen</numerusform>
            <numerusform>, %n übersprungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s)</source>
        <translation>
            <numerusform>, %n Fehler</numerusform>
            <numerusform>, %n Fehler</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Dry Run Simulation Complete

%n file(s) simulated. No files were modified.</source>
        <translation>
            <numerusform>Probelauf abgeschlossen

%n Datei simuliert. Es wurden keine Dateien verändert.</numerusform>
            <numerusform>Probelauf abgeschlossen

%n Dateien simuliert. Es wurden keine Dateien verändert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) processed.</source>
        <translation>
            <numerusform>%n Datei verarbeitet.</numerusform>
            <numerusform>%n Dateien verarbeitet.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%n duplicates skipped)</source>
        <translation>
            <numerusform> (%n gleichnamige Datei übersprungen)</numerusform>
            <numerusform> (%n gleichnamige Dateien übersprungen)</numerusform>
        </translation>
    </message>
    <message>
        <source>Show errors</source>
        <translation>Fehler anzeigen</translation>
    </message>
    <message>
        <source>Open destination</source>
        <translation>Zielordner öffnen</translation>
    </message>
    <message>
        <source>Undo this run</source>
        <translation>Rückgängig machen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Dry run report</source>
        <translation>Bericht: Probelauf</translation>
    </message>
    <message>
        <source>Nothing to undo</source>
        <translation>Nichts rückgängig zu machen</translation>
    </message>
    <message>
        <source>No undo log available.</source>
        <translation>Kein Rückgängig-Protokoll vorhanden.</translation>
    </message>
    <message numerus="yes">
        <source>%Ln newer run(s) also changed files in %1; undo them first to get back exactly the tree before this run.</source>
        <translation>
            <numerusform>%Ln neuerer Durchlauf hat ebenfalls Dateien in %1 geändert; machen Sie ihn zuerst rückgängig, um genau die Ordnerstruktur von vor diesem Durchlauf zurückzuerhalten.</numerusform>
            <numerusform>%Ln neuere Durchläufe haben ebenfalls Dateien in %1 geändert; machen Sie diese zuerst rückgängig, um genau die Ordnerstruktur von vor diesem Durchlauf zurückzuerhalten.</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore all files to their original locations?</source>
        <translation>Alle Dateien an ihren ursprünglichen Orten wiederherstellen?</translation>
    </message>
    <message>
        <source>Confirm undo</source>
        <translation>Rückgängig machen bestätigen</translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) restored</source>
        <translation>
            <numerusform>%n Datei wiederhergestellt</numerusform>
            <numerusform>%n Dateien wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo stopped — %n file(s) restored. The rest stays in the history, to undo later.</source>
        <translation>
            <numerusform>Rückgängig machen abgebrochen – %n Datei wiederhergestellt. Der Rest bleibt im Verlauf und kann später rückgängig gemacht werden.</numerusform>
            <numerusform>Rückgängig machen abgebrochen – %n Dateien wiederhergestellt. Der Rest bleibt im Verlauf und kann später rückgängig gemacht werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo complete — %n file(s) restored.</source>
        <translation>
            <numerusform>Rückgängig machen abgeschlossen – %n Datei wiederhergestellt.</numerusform>
            <numerusform>Rückgängig machen abgeschlossen – %n Dateien wiederhergestellt.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more folder(s) that could not be read</source>
        <translation>
            <numerusform>…und %n weiterer Ordner, der nicht gelesen werden konnte</numerusform>
            <numerusform>…und %n weitere Ordner, die nicht gelesen werden konnten</numerusform>
        </translation>
    </message>
    <message>
        <source>Could not read folder &quot;%1&quot;: %2</source>
        <translation>Ordner „%1“ konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Select source folder to flatten</source>
        <translation>Quellordner zum Zusammenführen auswählen</translation>
    </message>
    <message>
        <source>Select destination folder</source>
        <translation>Zielordner auswählen</translation>
    </message>
    <message>
        <source>Not a folder</source>
        <translation>Kein Ordner</translation>
    </message>
    <message>
        <source>Please drop a folder, not a file.</source>
        <translation>Bitte ziehen Sie einen Ordner hierher, keine Datei.</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message numerus="yes">
        <source>, %n identical</source>
        <translation>
            <numerusform>, %n identisch</numerusform>
            <numerusform>, %n identisch</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quillmere::ui::HomePageView</name>
    <message>
        <source>Every run Quillmere has recorded, newest first. &quot;Undo&quot; puts a run&apos;s files back where they were; &quot;Forget&quot; sets it aside and leaves its files where they are now.</source>
        <extracomment>The history&apos;s message; &quot;Undo&quot; and &quot;Forget&quot; are the labels of the buttons of each run.</extracomment>
        <translation>Alle Durchläufe, die Quillmere aufgezeichnet hat, die neuesten zuerst. „Rückgängig machen“ bringt die Dateien eines Durchlaufs an ihren ursprünglichen Ort zurück; „Vergessen“ legt ihn beiseite und lässt seine Dateien, wo sie jetzt sind.</translation>
    </message>
    <message>
        <source>History</source>
        <extracomment>The title of the dialog listing every recorded run.</extracomment>
        <translation>Verlauf</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::HomePageWidgetHost</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::LogLinesModel</name>
    <message>
        <source>Path: %1</source>
        <translation>Pfad: %1</translation>
    </message>
    <message>
        <source>From: %1
To: %2</source>
        <translation>Von: %1
Nach: %2</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::OptionsSection</name>
    <message>
        <source>Organize by category folders (Images, Videos, Docs…)</source>
        <translation>In Kategorieordner einsortieren (Images, Videos, Documents…)</translation>
    </message>
    <message>
        <source>Dry Run Preview (simulate without touching files)</source>
        <translation>Probelauf (nur simulieren, Dateien bleiben unverändert)</translation>
    </message>
    <message>
        <source>Mode</source>
        <comment>the group of the move and copy choices, for screen readers</comment>
        <translation>Modus</translation>
    </message>
    <message>
        <source>When names clash</source>
        <extracomment>The group of the conflict choices, for screen readers.</extracomment>
        <translation>Bei gleichen Dateinamen</translation>
    </message>
    <message>
        <source>Mode &amp; Conflict Resolution</source>
        <translation>Modus &amp; Namenskonflikte</translation>
    </message>
    <message>
        <source>Move files to destination</source>
        <translation>Dateien in Zielordner verschieben</translation>
    </message>
    <message>
        <source>Move files (delete empty folders)</source>
        <translation>Dateien verschieben (leere Ordner löschen)</translation>
    </message>
    <message>
        <source>Copy files to destination</source>
        <translation>Dateien in Zielordner kopieren</translation>
    </message>
    <message>
        <source>Copy files (keep original tree)</source>
        <translation>Dateien kopieren (Ordnerstruktur bleibt erhalten)</translation>
    </message>
    <message>
        <source>Delete source folder after moving files</source>
        <translation>Quellordner nach dem Verschieben löschen</translation>
    </message>
    <message>
        <source>Delete source folder after copying files</source>
        <translation>Quellordner nach dem Kopieren löschen</translation>
    </message>
    <message>
        <source>Skip identical files</source>
        <translation>Identische Dateien überspringen</translation>
    </message>
    <message>
        <source>Keep folder names</source>
        <translation>Ordnernamen behalten</translation>
    </message>
    <message>
        <source>A file whose name is taken by a file with the same bytes is kept once, whatever the conflict choice: a move sends the duplicate to the trash (Undo brings it back), a copy leaves it out.</source>
        <translation>Eine Datei, deren Name schon von einer Datei mit denselben Bytes belegt ist, bleibt einmal erhalten, was auch immer bei Konflikten gewählt ist: Verschieben legt das Duplikat in den Papierkorb (Rückgängig holt es zurück), Kopieren lässt es aus.</translation>
    </message>
    <message>
        <source>Each file is named by the folders it was in: 2019/12-24/photo.jpg becomes “2019 - 12-24 - photo.jpg”.</source>
        <translation>Jede Datei trägt die Ordner, in denen sie lag, im Namen: aus 2019/12-24/photo.jpg wird „2019 - 12-24 - photo.jpg“.</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::OutputLogLabelRow</name>
    <message>
        <source>Clear</source>
        <comment>verb: empties the output log</comment>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Protokoll leeren</translation>
    </message>
    <message>
        <source>Errors only</source>
        <extracomment>Narrows the output log to its errors and warnings.</extracomment>
        <translation>Nur Fehler</translation>
    </message>
    <message>
        <source>Save…</source>
        <extracomment>Saves the output log as a text file.</extracomment>
        <translation>Speichern…</translation>
    </message>
    <message>
        <source>Output Log</source>
        <translation>Ausgabeprotokoll</translation>
    </message>
    <message>
        <source>All lines</source>
        <extracomment>&quot;All lines&quot; shows the whole output log again; &quot;Errors only&quot; narrows it to errors and warnings.</extracomment>
        <translation>Alle Zeilen</translation>
    </message>
    <message>
        <source>Save the output log</source>
        <translation>Ausgabeprotokoll speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <extracomment>File dialog filters: keep &quot;;;&quot; and the patterns in brackets.</extracomment>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The log could not be saved to %1: %2</source>
        <extracomment>%1 is the file&apos;s path, %2 the system&apos;s reason.</extracomment>
        <translation>Das Protokoll konnte nicht in %1 gespeichert werden: %2</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::OutputLogPane</name>
    <message>
        <source>Output Log</source>
        <translation>Ausgabeprotokoll</translation>
    </message>
    <message>
        <source>No output yet</source>
        <translation>Noch keine Ausgabe</translation>
    </message>
    <message>
        <source>No errors or warnings</source>
        <translation>Keine Fehler oder Warnungen</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::ProgressTrack</name>
    <message>
        <source>Progress</source>
        <extracomment>The status bar&apos;s progress bar, named for screen readers.</extracomment>
        <translation>Fortschritt</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::RunHistoryList</name>
    <message>
        <source>Recorded runs</source>
        <translation>Aufgezeichnete Durchläufe</translation>
    </message>
    <message>
        <source>Looking up the runs…</source>
        <translation>Durchläufe werden geladen…</translation>
    </message>
    <message>
        <source>No runs recorded yet. Each run that moves or copies files is kept here, so that it can be undone.</source>
        <translation>Noch keine Durchläufe aufgezeichnet. Jeder Durchlauf, der Dateien verschiebt oder kopiert, wird hier festgehalten, damit er rückgängig gemacht werden kann.</translation>
    </message>
    <message>
        <source>Run of %1, %2</source>
        <extracomment>A run&apos;s card, named for screen readers: when it ran, then its state (&quot;Finished&quot;).</extracomment>
        <translation>Durchlauf vom %1, %2</translation>
    </message>
    <message>
        <source>%1 · by category</source>
        <extracomment>%1 is what the run did (&quot;123 files moved&quot;); its files went into a folder per category.</extracomment>
        <translation>%1 · nach Kategorien</translation>
    </message>
    <message>
        <source>%1 · kept as it is</source>
        <extracomment>%1 is what the stopped run did so far; what it had done was kept, not undone.</extracomment>
        <translation>%1 · so belassen</translation>
    </message>
    <message>
        <source>Undo</source>
        <extracomment>Puts the run&apos;s files back where they were.</extracomment>
        <translation>Rückgängig machen</translation>
    </message>
    <message>
        <source>Forget</source>
        <extracomment>Sets the run aside, leaving its files where they are now.</extracomment>
        <translation>Vergessen</translation>
    </message>
    <message>
        <source>Show folder</source>
        <translation>Ordner anzeigen</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::SourceSection</name>
    <message>
        <source>Source folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>Destination</source>
        <translation>Zielordner</translation>
    </message>
</context>
<context>
    <name>quillmere::ui::SourceZone</name>
    <message>
        <source>Source folder</source>
        <translation>Quellordner</translation>
    </message>
    <message>
        <source>Choose the folder to flatten (Ctrl+O)</source>
        <translation>Ordner zum Zusammenführen wählen (Ctrl+O)</translation>
    </message>
    <message>
        <source>Choose source folder: %1</source>
        <extracomment>%1 is the name of the chosen folder.</extracomment>
        <translation>Quellordner wählen: %1</translation>
    </message>
    <message>
        <source>Choose source folder</source>
        <translation>Quellordner wählen</translation>
    </message>
    <message>
        <source>Clear source folder</source>
        <translation>Quellordner abwählen</translation>
    </message>
    <message>
        <source>Drop a folder here, or click to browse</source>
        <translation>Ordner hierher ziehen oder zum Durchsuchen klicken</translation>
    </message>
</context>
</TS>
