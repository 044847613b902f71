<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>RunReport</name>
    <message numerus="yes">
        <source>%Ln emptied subfolder(s)</source>
        <translation>
            <numerusform>%Ln emptied subfolder</numerusform>
            <numerusform>%Ln emptied subfolders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>• %Ln file(s) identical to the file at their name: they go to the trash
</source>
        <translation>
            <numerusform>• %Ln file identical to the file at its name: it goes to the trash
</numerusform>
            <numerusform>• %Ln files identical to the files at their names: they go to the trash
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>• %Ln file(s) identical to the file at their name: they are not copied
</source>
        <translation>
            <numerusform>• %Ln file identical to the file at its name: it is not copied
</numerusform>
            <numerusform>• %Ln files identical to the files at their names: they are not copied
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name, not copied.
</source>
        <translation>
            <numerusform>%Ln file identical to the file at its name, not copied.
</numerusform>
            <numerusform>%Ln files identical to the files at their names, not copied.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name would go to the trash.
</source>
        <translation>
            <numerusform>%Ln file identical to the file at its name would go to the trash.
</numerusform>
            <numerusform>%Ln files identical to the files at their names would go to the trash.
</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) identical to the file at their name went to the trash; undo brings them back.
</source>
        <translation>
            <numerusform>%Ln file identical to the file at its name went to the trash; undo brings it back.
</numerusform>
            <numerusform>%Ln files identical to the files at their names went to the trash; undo brings them back.
</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RunText</name>
    <message numerus="yes">
        <source>%Ln file(s)</source>
        <translation>
            <numerusform>%Ln file</numerusform>
            <numerusform>%Ln files</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %1 of %Ln file(s) moved</source>
        <translation>
            <numerusform>stopped after %1 of %Ln file moved</numerusform>
            <numerusform>stopped after %1 of %Ln files moved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %1 of %Ln file(s) copied</source>
        <translation>
            <numerusform>stopped after %1 of %Ln file copied</numerusform>
            <numerusform>stopped after %1 of %Ln files copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %Ln file(s) moved</source>
        <translation>
            <numerusform>stopped after %Ln file moved</numerusform>
            <numerusform>stopped after %Ln files moved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>stopped after %Ln file(s) copied</source>
        <translation>
            <numerusform>stopped after %Ln file copied</numerusform>
            <numerusform>stopped after %Ln files copied</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %Ln file(s) left to undo</source>
        <translation>
            <numerusform>%1 of %Ln file left to undo</numerusform>
            <numerusform>%1 of %Ln files left to undo</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) moved</source>
        <translation>
            <numerusform>%Ln file moved</numerusform>
            <numerusform>%Ln files moved</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln file(s) copied</source>
        <translation>
            <numerusform>%Ln file copied</numerusform>
            <numerusform>%Ln files copied</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>quillmere::ui::HomePageState</name>
    <message numerus="yes">
        <source>%n file(s) will be moved into: %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) will be copied into: %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Dry Run Preview: %n file(s) simulated</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) processed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n skipped</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n error(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Dry Run Simulation Complete

%n file(s) simulated. No files were modified.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) processed.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> (%n duplicates skipped)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%Ln newer run(s) also changed files in %1; undo them first to get back exactly the tree before this run.</source>
        <translation>
            <numerusform>%Ln newer run also changed files in %1; undo them first to get back exactly the tree before this run.</numerusform>
            <numerusform>%Ln newer runs also changed files in %1; undo them first to get back exactly the tree before this run.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n file(s) restored</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo stopped — %n file(s) restored. The rest stays in the history, to undo later.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo complete — %n file(s) restored.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more folder(s) that could not be read</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>, %n identical</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
</TS>
