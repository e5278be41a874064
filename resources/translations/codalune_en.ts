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
    <name>CommandLine</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>лишний аргумент </source>
        <translation>extra argument </translation>
    </message>
    <message>
        <source>: можно указать только одну папку</source>
        <translation>: only one folder can be given</translation>
    </message>
    <message>
        <source>параметру </source>
        <translation>option </translation>
    </message>
    <message>
        <source> нужно значение</source>
        <translation> needs a value</translation>
    </message>
    <message>
        <source>неизвестный параметр </source>
        <translation>unknown option </translation>
    </message>
    <message>
        <source>Использование: codalune [ПАПКА]

Codalune — записная книжка для фрагментов кода PureBasic и заметок к ним.

Открывает записную книжку из ПАПКИ. Без ПАПКИ книжка ищется так: рабочая
папка, если в ней есть codalune.cdl; иначе папка из переменной окружения
CODALUNE_NOTEBOOK; иначе книжка, открытая в прошлый раз; иначе ~/Codalune.
Если в папке нет codalune.cdl, программа предложит создать в ней новую
записную книжку или выбрать другую папку.

Параметры:
  -h, --help     показать эту справку и выйти
  -v, --version  показать версию и выйти
  --             всё, что дальше, — ПАПКА, даже если начинается с «-»

Принимаются и общие параметры Qt, например -platform, -style, -display.
</source>
        <translation>Usage: codalune [FOLDER]

Codalune is a notebook for PureBasic code snippets and notes on them.

Opens the notebook in FOLDER. Without FOLDER, it opens the working folder if
that holds codalune.cdl; else the folder that the environment variable
CODALUNE_NOTEBOOK names; else the notebook opened last time; else ~/Codalune.
If the folder holds no codalune.cdl, the program offers to create a new
notebook there or to choose another folder.

Options:
  -h, --help     show this help and exit
  -v, --version  show the version and exit
  --             everything after it is FOLDER, even if it begins with &quot;-&quot;

Qt&apos;s common options are accepted too, for example -platform, -style, -display.
</translation>
    </message>
    <message>
        <source>Справка: codalune --help
</source>
        <translation>Help: codalune --help
</translation>
    </message>
    <message>
        <source>папка </source>
        <translation>folder </translation>
    </message>
    <message>
        <source> не найдена</source>
        <translation> not found</translation>
    </message>
    <message>
        <source> — не папка</source>
        <translation> is not a folder</translation>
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
    <name>History</name>
    <message>
        <source>не удалось сохранить прежнюю версию</source>
        <translation>could not keep the previous version</translation>
    </message>
    <message>
        <source>версия не найдена</source>
        <translation>version not found</translation>
    </message>
    <message>
        <source>не удалось удалить версию</source>
        <translation>could not delete the version</translation>
    </message>
    <message>
        <source>не удалось прочитать список версий</source>
        <translation>could not read the list of versions</translation>
    </message>
    <message>
        <source>не удалось прочитать версию</source>
        <translation>could not read the version</translation>
    </message>
    <message>
        <source>не удалось перенести версии</source>
        <translation>could not move the versions</translation>
    </message>
    <message>
        <source>не удалось переместить запись в корзину</source>
        <translation>could not move the record to the trash</translation>
    </message>
    <message>
        <source>не удалось прочитать корзину</source>
        <translation>could not read the trash</translation>
    </message>
    <message>
        <source>не удалось восстановить запись из корзины</source>
        <translation>could not restore the record from the trash</translation>
    </message>
    <message>
        <source>запись не найдена в корзине</source>
        <translation>record not found in the trash</translation>
    </message>
    <message>
        <source>файл записи с таким именем уже есть</source>
        <translation>a record file with that name already exists</translation>
    </message>
    <message>
        <source>не удалось очистить корзину</source>
        <translation>could not empty the trash</translation>
    </message>
    <message>
        <source>не удалось сохранить текст для восстановления</source>
        <translation>could not save the text for recovery</translation>
    </message>
    <message>
        <source>не удалось прочитать тексты для восстановления</source>
        <translation>could not read the texts for recovery</translation>
    </message>
    <message>
        <source>текст для восстановления не найден</source>
        <translation>text for recovery not found</translation>
    </message>
    <message>
        <source>не удалось прочитать текст для восстановления</source>
        <translation>could not read the text for recovery</translation>
    </message>
    <message>
        <source>не удалось удалить текст для восстановления</source>
        <translation>could not delete the text for recovery</translation>
    </message>
</context>
<context>
    <name>IndexFile</name>
    <message>
        <source>файл не найден</source>
        <translation>file not found</translation>
    </message>
    <message>
        <source>файл тем временем создан другой программой</source>
        <translation>another program created the file meanwhile</translation>
    </message>
    <message>
        <source>файл повреждён: нулевой байт в позиции </source>
        <translation>the file is damaged: a zero byte at offset </translation>
    </message>
    <message>
        <source> (строка </source>
        <translation> (line </translation>
    </message>
    <message>
        <source>); записи после этого места не прочитаны, при записи файла они сохраняются без изменений</source>
        <translation>); the records after that point were not read, and they are kept unchanged when the file is written</translation>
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
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Записи группы</source>
        <translation>Records of the group</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Шрифт редактора Courier New вместо Courier (Ctrl+M)</source>
        <translation>Editor font Courier New instead of Courier (Ctrl+M)</translation>
    </message>
</context>
<context>
    <name>MenuBar</name>
    <message>
        <source>Записная &amp;книжка</source>
        <translation>&amp;Notebook</translation>
    </message>
    <message>
        <source>&amp;Новая…</source>
        <translation>&amp;New…</translation>
    </message>
    <message>
        <source>&amp;Открыть…</source>
        <translation>&amp;Open…</translation>
    </message>
    <message>
        <source>&amp;Выход</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>&amp;Запись</source>
        <translation>&amp;Record</translation>
    </message>
    <message>
        <source>&amp;Новая</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>&amp;Сохранить</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>&amp;Удалить</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>&amp;Правка</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>&amp;Отменить</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>&amp;Повторить</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>&amp;Вырезать</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>&amp;Копировать</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>Вст&amp;авить</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Выделить &amp;всё</source>
        <translation>Select &amp;all</translation>
    </message>
    <message>
        <source>&amp;Вид</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>&amp;Max</source>
        <translation>&amp;Max</translation>
    </message>
    <message>
        <source>&amp;Справка</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>&amp;О программе</source>
        <translation>&amp;About Codalune</translation>
    </message>
    <message>
        <source>&amp;Переименовать…</source>
        <translation>&amp;Rename…</translation>
    </message>
    <message>
        <source>Пере&amp;местить в группу…</source>
        <translation>&amp;Move to Group…</translation>
    </message>
    <message>
        <source>&amp;Версии…</source>
        <translation>&amp;Versions…</translation>
    </message>
    <message>
        <source>&amp;Корзина…</source>
        <translation>&amp;Trash…</translation>
    </message>
    <message>
        <source>&amp;Группа</source>
        <translation>&amp;Group</translation>
    </message>
    <message>
        <source>&amp;Найти…</source>
        <translation>&amp;Find…</translation>
    </message>
    <message>
        <source>&amp;Заменить…</source>
        <translation>R&amp;eplace…</translation>
    </message>
    <message>
        <source>Найти &amp;далее</source>
        <translation>Find &amp;next</translation>
    </message>
    <message>
        <source>Найти &amp;ранее</source>
        <translation>Find pre&amp;vious</translation>
    </message>
    <message>
        <source>Перейти к &amp;строке…</source>
        <translation>&amp;Go to line…</translation>
    </message>
    <message>
        <source>П&amp;оиск</source>
        <translation>&amp;Search</translation>
    </message>
    <message>
        <source>&amp;Поиск по записной книжке…</source>
        <translation>Search the &amp;notebook…</translation>
    </message>
    <message>
        <source>&amp;Список или текст</source>
        <translation>&amp;List or text</translation>
    </message>
    <message>
        <source>&amp;Следующее поле</source>
        <translation>&amp;Next field</translation>
    </message>
    <message>
        <source>&amp;Предыдущее поле</source>
        <translation>&amp;Previous field</translation>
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
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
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
        <source>её ключ не найден в codalune.cdl.</source>
        <translation>its key was not found in codalune.cdl.</translation>
    </message>
    <message>
        <source>Введите имя группы: пустое имя не подходит.</source>
        <translation>Enter a group name: an empty name will not do.</translation>
    </message>
    <message>
        <source>Имя группы не может начинаться или кончаться пробелом.</source>
        <translation>A group name cannot begin or end with a space.</translation>
    </message>
    <message>
        <source>Имя группы не может начинаться со знака «;» или «[».</source>
        <translation>A group name cannot begin with “;” or “[”.</translation>
    </message>
    <message>
        <source>Имя группы не может содержать знак «]».</source>
        <translation>A group name cannot contain “]”.</translation>
    </message>
    <message>
        <source>Имя группы не может содержать знак «=».</source>
        <translation>A group name cannot contain “=”.</translation>
    </message>
    <message>
        <source>Имя группы не может содержать переводы строки и управляющие знаки.</source>
        <translation>A group name cannot contain line breaks or control characters.</translation>
    </message>
    <message>
        <source>у записи уже это имя.</source>
        <translation>the record already has this name.</translation>
    </message>
    <message>
        <source>файл </source>
        <translation>file </translation>
    </message>
    <message>
        <source> уже есть (тело другой записи или чужой файл).</source>
        <translation> already exists (another record&apos;s body or a foreign file).</translation>
    </message>
    <message>
        <source>файл записи не переименован: </source>
        <translation>the record&apos;s file was not renamed: </translation>
    </message>
    <message>
        <source>её строку в codalune.cdl не удалось изменить.</source>
        <translation>its line in codalune.cdl could not be changed.</translation>
    </message>
    <message>
        <source>запись уже в группе </source>
        <translation>the record is already in group </translation>
    </message>
    <message>
        <source>её строку в codalune.cdl не удалось перенести.</source>
        <translation>its line in codalune.cdl could not be moved.</translation>
    </message>
    <message>
        <source>группа </source>
        <translation>group </translation>
    </message>
    <message>
        <source> уже есть.</source>
        <translation> already exists.</translation>
    </message>
    <message>
        <source>не хватило памяти.</source>
        <translation>out of memory.</translation>
    </message>
    <message>
        <source>у группы уже это имя.</source>
        <translation>the group already has this name.</translation>
    </message>
    <message>
        <source>запись </source>
        <translation>record </translation>
    </message>
    <message>
        <source>записи больше нет в корзине.</source>
        <translation>the record is no longer in the trash.</translation>
    </message>
    <message>
        <source>файл удалён или переименован другой программой.</source>
        <translation>the file was deleted or renamed by another program.</translation>
    </message>
    <message>
        <source>файл изменён другой программой после того, как был открыт или сохранён здесь.</source>
        <translation>another program changed the file after it was opened or saved here.</translation>
    </message>
</context>
<context>
    <name>NotebookLocation</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>Не удалось создать записную книжку в папке </source>
        <translation>Could not create a notebook in the folder </translation>
    </message>
    <message>
        <source>в ней уже есть «files», и это не папка, а записям нужна папка files</source>
        <translation>it already holds “files”, which is not a folder, and the records need a folder files</translation>
    </message>
    <message>
        <source>в ней уже есть codalune.cdl</source>
        <translation>it already holds codalune.cdl</translation>
    </message>
    <message>
        <source>Создать книжку</source>
        <translation>Create notebook</translation>
    </message>
    <message>
        <source>Выбрать папку…</source>
        <translation>Choose folder…</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Записная книжка не найдена</source>
        <translation>Notebook not found</translation>
    </message>
    <message>
        <source>В папке </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> нет записной книжки (файла codalune.cdl).</source>
        <translation> holds no notebook (no codalune.cdl file).</translation>
    </message>
    <message>
        <source>Папки </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> нет.</source>
        <translation> does not exist.</translation>
    </message>
    <message>
        <source>

Создать в ней новую записную книжку, выбрать другую папку или выйти?</source>
        <translation>

Create a new notebook there, choose another folder, or quit?</translation>
    </message>
    <message>
        <source>Не удалось открыть записную книжку в папке </source>
        <translation>Could not open the notebook in the folder </translation>
    </message>
    <message>
        <source>Папка записной книжки</source>
        <translation>Notebook folder</translation>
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
        <translation>Restore it into the record (as unsaved changes: the record’s file changes only when you save it), show it in the editor, delete it, or decide later?</translation>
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
        <source>Прерванный сеанс: </source>
        <translation>Ended session: </translation>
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
</context>
<context>
    <name>OutsideChanges</name>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
    <message>
        <source>Не удалось прочитать файл </source>
        <translation>Could not read the file </translation>
    </message>
    <message>
        <source>Файл </source>
        <translation>The file </translation>
    </message>
    <message>
        <source> изменён другой программой после того, как запись </source>
        <translation> was changed by another program after the record </translation>
    </message>
    <message>
        <source> только что изменён другой программой, а в записи </source>
        <translation> has just been changed by another program, and the record </translation>
    </message>
    <message>
        <source> была открыта здесь. Какой текст оставить?</source>
        <translation> was opened here. Which text do you want to keep?</translation>
    </message>
    <message>
        <source> здесь есть несохранённые правки. Какой текст оставить?</source>
        <translation> has unsaved edits here. Which text do you want to keep?</translation>
    </message>
    <message>
        <source>Текст с диска</source>
        <translation>Text on disk</translation>
    </message>
    <message>
        <source>Текст отсюда</source>
        <translation>Text here</translation>
    </message>
    <message>
        <source>Сравнить…</source>
        <translation>Compare…</translation>
    </message>
    <message>
        <source>На диске (другая программа):</source>
        <translation>On disk (another program):</translation>
    </message>
    <message>
        <source>Здесь (в редакторе):</source>
        <translation>Here (in the editor):</translation>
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
    <message>
        <source> не открыта. Файл </source>
        <translation> was not opened. The file </translation>
    </message>
    <message>
        <source> Codalune не читает и не пишет файлы вне папки files записной книжки.</source>
        <translation> Codalune reads and writes no file outside the notebook’s files folder.</translation>
    </message>
    <message>
        <source>Восстановленный текст (не сохранён в записи)</source>
        <translation>Recovered text (not saved in a record)</translation>
    </message>
    <message>
        <source> не </source>
        <translation> was not </translation>
    </message>
    <message>
        <source>переименована: </source>
        <translation>renamed: </translation>
    </message>
    <message>
        <source>перемещена: </source>
        <translation>moved: </translation>
    </message>
    <message>
        <source>Группа </source>
        <translation>The group </translation>
    </message>
    <message>
        <source>создана: </source>
        <translation>created: </translation>
    </message>
    <message>
        <source>удалена: </source>
        <translation>deleted: </translation>
    </message>
    <message>
        <source>В группе </source>
        <translation>Group </translation>
    </message>
    <message>
        <source> записей: </source>
        <translation> holds records: </translation>
    </message>
    <message>
        <source>. Удалить группу? Её записи перейдут в корзину.</source>
        <translation>. Delete the group? Its records will go to the trash.</translation>
    </message>
    <message>
        <source>Запись не восстановлена: </source>
        <translation>The record was not restored: </translation>
    </message>
    <message>
        <source>Версия записи </source>
        <translation>The version of record </translation>
    </message>
    <message>
        <source> не восстановлена: </source>
        <translation> was not restored: </translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Запись «%1» переименована другой программой в «%2», пока здесь были несохранённые изменения. Куда их сохранить?</source>
        <translation>Another program renamed the record “%1” to “%2” while it had unsaved changes here. Where should they be saved?</translation>
    </message>
    <message>
        <source>В запись «%1»</source>
        <translation>Into “%1”</translation>
    </message>
    <message>
        <source>Запись «%1» удалена другой программой, пока здесь были несохранённые изменения. Куда их сохранить?</source>
        <translation>Another program deleted the record “%1” while it had unsaved changes here. Where should they be saved?</translation>
    </message>
    <message>
        <source>Создать «%1» заново</source>
        <translation>Re-create “%1”</translation>
    </message>
    <message>
        <source>В новую запись «%1»</source>
        <translation>Into a new record “%1”</translation>
    </message>
</context>
<context>
    <name>RecordManageActions</name>
    <message>
        <source>Новое имя записи</source>
        <translation>New record name</translation>
    </message>
    <message>
        <source>Имя новой группы</source>
        <translation>Name of the new group</translation>
    </message>
    <message>
        <source>Новое имя группы</source>
        <translation>New group name</translation>
    </message>
    <message>
        <source>Согласны ?</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Переместить в группу</source>
        <translation>Move to group</translation>
    </message>
    <message>
        <source>Группы:</source>
        <translation>Groups:</translation>
    </message>
    <message>
        <source>Переместить</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>Выберите запись в списке.</source>
        <translation>Choose a record in the list.</translation>
    </message>
    <message>
        <source>Группа не выбрана.</source>
        <translation>No group is chosen.</translation>
    </message>
    <message>
        <source>Переименовать…</source>
        <translation>Rename…</translation>
    </message>
    <message>
        <source>Переместить в группу…</source>
        <translation>Move to group…</translation>
    </message>
    <message>
        <source>Корзина…</source>
        <translation>Trash…</translation>
    </message>
    <message>
        <source>Версии…</source>
        <translation>Versions…</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Новая…</source>
        <translation>New…</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Других групп нет. Создайте группу: Группа › Новая…</source>
        <translation>There are no other groups. Create one: Group › New…</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Новая запись…</source>
        <translation>New record…</translation>
    </message>
    <message>
        <source>Удалить запись</source>
        <translation>Delete record</translation>
    </message>
</context>
<context>
    <name>SafeFile</name>
    <message>
        <source>нет места на диске</source>
        <translation>no space left on the disk</translation>
    </message>
    <message>
        <source>файл слишком велик</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>нет доступа</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>диск доступен только для чтения</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>каталог не найден</source>
        <translation>directory not found</translation>
    </message>
    <message>
        <source>на месте файла находится каталог</source>
        <translation>there is a directory in the file&apos;s place</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>файл уже существует</source>
        <translation>the file already exists</translation>
    </message>
    <message>
        <source>файл занят другой программой Codalune</source>
        <translation>another Codalune is using the file</translation>
    </message>
    <message>
        <source>символическая ссылка ведёт за пределы папки записей</source>
        <translation>a symbolic link leads outside the records folder</translation>
    </message>
    <message>
        <source>слишком много символических ссылок</source>
        <translation>too many symbolic links</translation>
    </message>
    <message>
        <source>слишком длинное имя файла</source>
        <translation>the file name is too long</translation>
    </message>
    <message>
        <source>открыто слишком много файлов</source>
        <translation>too many open files</translation>
    </message>
    <message>
        <source>недостаточно памяти</source>
        <translation>not enough memory</translation>
    </message>
    <message>
        <source>ошибка ввода-вывода</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>системная ошибка </source>
        <translation>system error </translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>Этой записи больше нет в записной книжке: </source>
        <translation>This record is no longer in the notebook: </translation>
    </message>
    <message>
        <source>Идёт индексирование: найдено ещё не всё</source>
        <translation>Indexing: not everything is found yet</translation>
    </message>
    <message>
        <source>Записей найдено: %1, показаны лучшие %2</source>
        <translation>Records found: %1, the best %2 shown</translation>
    </message>
    <message>
        <source>В тексте для поиска есть знаки, которых не бывает в записях</source>
        <translation>The search text holds characters that no record can hold</translation>
    </message>
    <message>
        <source>Найти</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Назад</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Далее</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Учитывать регистр</source>
        <translation>Match case</translation>
    </message>
    <message>
        <source>Слово целиком</source>
        <translation>Whole word</translation>
    </message>
    <message>
        <source>Закрыть (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>Заменить на</source>
        <translation>Replace with</translation>
    </message>
    <message>
        <source>Заменить</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>Заменить все</source>
        <translation>Replace all</translation>
    </message>
    <message>
        <source>Не найдено</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>%1 из %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>Найдено: %1</source>
        <translation>Found: %1</translation>
    </message>
    <message>
        <source>Заменено: %1</source>
        <translation>Replaced: %1</translation>
    </message>
    <message>
        <source>Перейти</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>Строка (1–%1):</source>
        <translation>Line (1–%1):</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Текст для поиска в именах и текстах записей</source>
        <translation>Text to find in the names and bodies of the records</translation>
    </message>
    <message>
        <source>Только слова PureBasic</source>
        <translation>PureBasic words only</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Строка</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Идёт поиск…</source>
        <translation>Searching…</translation>
    </message>
    <message>
        <source>Ничего не найдено</source>
        <translation>Nothing found</translation>
    </message>
    <message>
        <source>Показаны первые %1 из %2</source>
        <translation>The first %1 of %2 shown</translation>
    </message>
</context>
<context>
    <name>TrashWindow</name>
    <message>
        <source>Корзина</source>
        <translation>Trash</translation>
    </message>
    <message>
        <source>Запись</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Группа</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>Удалена</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>(неизвестна)</source>
        <translation>(unknown)</translation>
    </message>
    <message>
        <source>(без группы)</source>
        <translation>(no group)</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Очистить корзину</source>
        <translation>Empty the trash</translation>
    </message>
    <message>
        <source>Очистить корзину? Удалённые записи пропадут навсегда.</source>
        <translation>Empty the trash? The deleted records will be gone for good.</translation>
    </message>
    <message>
        <source>Запись восстановлена как </source>
        <translation>The record was restored as </translation>
    </message>
    <message>
        <source> в группе </source>
        <translation> in group </translation>
    </message>
    <message>
        <source>Корзину не удалось прочитать: </source>
        <translation>Could not read the trash: </translation>
    </message>
    <message>
        <source>Корзина не очищена: </source>
        <translation>The trash was not emptied: </translation>
    </message>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
    <message>
        <source>Версии записи </source>
        <translation>Versions of record </translation>
    </message>
    <message>
        <source>Сохранена</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>Байт</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Выбранная версия:</source>
        <translation>Chosen version:</translation>
    </message>
    <message>
        <source>Сейчас:</source>
        <translation>Now:</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Запись не открыта. Выберите запись в списке.</source>
        <translation>No record is open. Choose a record in the list.</translation>
    </message>
    <message>
        <source>Версии не удалось прочитать: </source>
        <translation>Could not read the versions: </translation>
    </message>
    <message>
        <source>Версий этой записи пока нет: они появляются при сохранении.</source>
        <translation>This record has no versions yet: they appear when it is saved.</translation>
    </message>
    <message>
        <source>«</source>
        <translation>“</translation>
    </message>
    <message>
        <source>»</source>
        <translation>”</translation>
    </message>
</context>
</TS>
