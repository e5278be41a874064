<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>AboutWindow</name>
    <message>
        <source>Информация о программе</source>
        <translation>About Codalune</translation>
    </message>
    <message>
        <source>Сайт программы :</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Версия : </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Автор :    </source>
        <translation>Author:    </translation>
    </message>
    <message>
        <source>Команда Codalune</source>
        <translation>The Codalune team</translation>
    </message>
    <message>
        <source>Проект Codalune</source>
        <translation>The Codalune project</translation>
    </message>
    <message>
        <source>Бесплатная версия</source>
        <translation>Free edition</translation>
    </message>
    <message>
        <source>Сделано в программной среде : </source>
        <translation>Made with: </translation>
    </message>
</context>
<context>
    <name>EditorMenu</name>
    <message>
        <source>Отменить</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Вырезать</source>
        <translation>Cut</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Выделить всё</source>
        <translation>Select all</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Удалить запись</source>
        <translation>Delete record</translation>
    </message>
    <message>
        <source>Новая запись</source>
        <translation>New record</translation>
    </message>
    <message>
        <source>Сохранить изменения</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>Темы:</source>
        <translation>Records:</translation>
    </message>
    <message>
        <source>Имя темы :</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Описание :</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Имя отсутствует</source>
        <translation>No record open</translation>
    </message>
</context>
<context>
    <name>MessageBox</name>
    <message>
        <source>Да</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>NewRecordWindow</name>
    <message>
        <source>Набери новое имя записи</source>
        <translation>Type the new record&apos;s name</translation>
    </message>
    <message>
        <source>Согласны ?</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>В имени есть знаки, которых нет в кодировке Windows-1251: </source>
        <translation>The name has characters that are not in the Windows-1251 code page: </translation>
    </message>
</context>
<context>
    <name>NotebookSession</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>Файл codalune.cdl повреждён: нулевой байт в позиции </source>
        <translation>The file codalune.cdl is damaged: a NUL byte at offset </translation>
    </message>
    <message>
        <source> (строка </source>
        <translation> (line </translation>
    </message>
    <message>
        <source>).

Записи до этого места показаны. Остальная часть файла (</source>
        <translation>).

The records before that point are listed. The rest of the file (</translation>
    </message>
    <message>
        <source> байт) при каждой записи сохраняется в нём как есть, но записи из неё не показываются, пока файл не исправлен.</source>
        <translation> bytes) is kept in it as it stands whenever the file is written, but its records are not listed until the file is repaired.</translation>
    </message>
    <message>
        <source>Сеанс работы с записной книжкой прервался (</source>
        <translation>A session with the notebook was ended (</translation>
    </message>
    <message>
        <source>), когда в записи </source>
        <translation>) while the record </translation>
    </message>
    <message>
        <source> группы </source>
        <translation> of the group </translation>
    </message>
    <message>
        <source> были несохранённые изменения. Их текст сохранён (</source>
        <translation> had unsaved changes. Their text was kept (</translation>
    </message>
    <message>
        <source> байт).

</source>
        <translation> bytes).

</translation>
    </message>
    <message>
        <source>Восстановить его в записи (как несохранённые изменения: файл записи изменится, только когда вы её сохраните), показать в редакторе, удалить или решить позже?</source>
        <translation>Restore it into the record (as unsaved changes: the record&apos;s file changes only when you save it), show it in the editor, delete it, or decide later?</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Такой записи в записной книжке больше нет. Показать текст в редакторе, удалить его или решить позже?</source>
        <translation>The notebook no longer has that record. Show the text in the editor, delete it, or decide later?</translation>
    </message>
    <message>
        <source>Показать</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Позже</source>
        <translation>Later</translation>
    </message>
    <message>
        <source>Повторить</source>
        <translation>Try again</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Файл codalune.cdl занят другой программой Codalune, и пока он занят, записи не показать и не изменить.

Подождите, пока она закончит работу с файлом, или закройте её, затем нажмите «Повторить».</source>
        <translation>The file codalune.cdl is in use by another Codalune program; while it is, the records can be neither listed nor changed.

Wait until that program is done with the file, or close it, then click “Try again”.</translation>
    </message>
    <message>
        <source>Прерванный сеанс: </source>
        <translation>Ended session: </translation>
    </message>
</context>
<context>
    <name>RecordActions</name>
    <message>
        <source>Запись </source>
        <translation>The record </translation>
    </message>
    <message>
        <source> не открыта. Файл </source>
        <translation> was not opened. The file </translation>
    </message>
    <message>
        <source> Codalune не читает и не пишет файлы вне папки files записной книжки.</source>
        <translation> Codalune reads and writes no file outside the notebook&apos;s files folder.</translation>
    </message>
    <message>
        <source>Восстановленный текст (не сохранён в записи)</source>
        <translation>Recovered text (not saved in a record)</translation>
    </message>
</context>
</TS>
