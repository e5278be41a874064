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
</TS>
