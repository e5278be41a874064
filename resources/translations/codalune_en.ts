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
    <name>Notebook</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>не удалось записать codalune.cdl: </source>
        <translation>could not write codalune.cdl: </translation>
    </message>
    <message>
        <source>Введите имя записи: пустое имя не подходит.</source>
        <translation>Enter a record name: an empty name will not do.</translation>
    </message>
    <message>
        <source>Имя записи не может начинаться или кончаться пробелом.</source>
        <translation>A record name cannot begin or end with a space.</translation>
    </message>
    <message>
        <source>Имя записи не может начинаться со знака «;» или «[».</source>
        <translation>A record name cannot begin with “;” or “[”.</translation>
    </message>
    <message>
        <source>Имя записи не может содержать знак «=».</source>
        <translation>A record name cannot contain “=”.</translation>
    </message>
    <message>
        <source>Имя записи не может содержать переводы строки и управляющие знаки.</source>
        <translation>A record name cannot contain line breaks or control characters.</translation>
    </message>
    <message>
        <source>Имя записи не может содержать знаки / \ &lt; &gt; : &quot; | ? *</source>
        <translation>A record name cannot contain / \ &lt; &gt; : &quot; | ? *</translation>
    </message>
    <message>
        <source>Имена «.» и «..» не подходят для записи.</source>
        <translation>“.” and “..” cannot be record names.</translation>
    </message>
    <message>
        <source>Имя </source>
        <translation>The name </translation>
    </message>
    <message>
        <source> занято Windows для устройства (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, также с любым расширением): такой файл там не создать.</source>
        <translation> is reserved by Windows for a device (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, with any extension too): no such file can be made there.</translation>
    </message>
    <message>
        <source>Имя записи слишком длинное для имени файла.</source>
        <translation>The record name is too long for a file name.</translation>
    </message>
    <message>
        <source>группы </source>
        <translation>group </translation>
    </message>
    <message>
        <source> больше нет в codalune.cdl.</source>
        <translation> is no longer in codalune.cdl.</translation>
    </message>
    <message>
        <source>в названии недопустимый знак.</source>
        <translation>the name contains a character that is not allowed.</translation>
    </message>
    <message>
        <source>файл не удалось открыть.</source>
        <translation>the file could not be opened.</translation>
    </message>
    <message>
        <source>. Прежнее содержимое файла не изменено.</source>
        <translation>. The file&apos;s previous contents are unchanged.</translation>
    </message>
    <message>
        <source>в codalune.cdl появились группы. Перезапустите программу.</source>
        <translation>codalune.cdl now has groups. Restart the program.</translation>
    </message>
    <message>
        <source>уже есть запись </source>
        <translation>there is already a record </translation>
    </message>
    <message>
        <source>в группе </source>
        <translation>group </translation>
    </message>
    <message>
        <source> уже есть запись </source>
        <translation> already has a record </translation>
    </message>
    <message>
        <source>в названии недопустимый знак. Удалите её вручную из codalune.cdl.</source>
        <translation>the name contains a character that is not allowed. Remove the record from codalune.cdl by hand.</translation>
    </message>
    <message>
        <source>список записей не совпадает с codalune.cdl (файл изменён другой программой). Список обновлён.</source>
        <translation>the record list no longer matches codalune.cdl (another program changed the file). The list has been refreshed.</translation>
    </message>
    <message>
        <source>её ключ в codalune.cdl не читается как текст. Удалите её вручную из codalune.cdl.</source>
        <translation>its key in codalune.cdl cannot be read as text. Remove the record from codalune.cdl by hand.</translation>
    </message>
    <message>
        <source>в группе несколько записей с ключом </source>
        <translation>the group has several records with the key </translation>
    </message>
    <message>
        <source>. Удалите её вручную из codalune.cdl.</source>
        <translation>. Remove the record from codalune.cdl by hand.</translation>
    </message>
    <message>
        <source>её ключ не найден в codalune.cdl.</source>
        <translation>its key was not found in codalune.cdl.</translation>
    </message>
</context>
<context>
    <name>RecordActions</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>В записи </source>
        <translation>The record </translation>
    </message>
    <message>
        <source> есть несохранённые изменения. Сохранить их?</source>
        <translation> has unsaved changes. Save them?</translation>
    </message>
    <message>
        <source>Файл не обноружен! В названии не допустимый знак! Удалить вручную запись из codalune.cdl!</source>
        <translation>File not found! The name contains a character that is not allowed! Remove the record from codalune.cdl by hand!</translation>
    </message>
    <message>
        <source>Запись не открыта, сохранять нечего. Выберите запись в списке.</source>
        <translation>No record is open, so there is nothing to save. Choose a record in the list.</translation>
    </message>
    <message>
        <source>Файл </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> не сохранён: в тексте есть знаки, которых нет в кодировке Windows-1251: </source>
        <translation> was not saved: the text has characters that Windows-1251 cannot hold: </translation>
    </message>
    <message>
        <source> (первый из них в строке </source>
        <translation> (the first of them on line </translation>
    </message>
    <message>
        <source>). Замените или удалите их и сохраните снова.</source>
        <translation>). Replace or remove them and save again.</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл </source>
        <translation>Could not save the file </translation>
    </message>
    <message>
        <source>Фаил сохранен</source>
        <translation>File saved</translation>
    </message>
    <message>
        <source>Запись </source>
        <translation>The record </translation>
    </message>
    <message>
        <source> не удалена: </source>
        <translation> was not deleted: </translation>
    </message>
    <message>
        <source> не создана: </source>
        <translation> was not created: </translation>
    </message>
</context>
</TS>
