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
    <name>BatchCommands</name>
    <message>
        <source>Использование: codalune import ПАПКА ФАЙЛ... [--group ГРУППА]
               [--group-per-folder] [--skip-unrepresentable]

Импортирует файлы .pb, .pbi, .pbf, .txt (и папки с ними, со всеми
вложенными) в записную книжку из ПАПКИ: каждый файл становится записью
с именем файла. Кодировка файла определяется сама (UTF-8 с меткой или
без, UTF-16 с меткой, иначе Windows-1251), переводы строк становятся CR LF.

  --group ГРУППА            группа для записей (создаётся, если её нет)
  --group-per-folder        файлы каждой папки — в группу с именем папки
  --skip-unrepresentable    пропустить файлы со знаками, которых нет в
                            Windows-1251 (без этого не импортируется ничего)

Коды выхода: 0 — готово, 2 — неверный вызов, 3 — импорт не выполнен.
</source>
        <translation>Usage: codalune import FOLDER FILE... [--group GROUP]
               [--group-per-folder] [--skip-unrepresentable]

Imports .pb, .pbi, .pbf, .txt files (and folders of them, with all their
subfolders) into the notebook in FOLDER: each file becomes a record named
after the file. The file&apos;s encoding is recognised (UTF-8 with or without
its mark, UTF-16 with its mark, else Windows-1251); line breaks become CR LF.

  --group GROUP             the group for the records (made if missing)
  --group-per-folder        each folder&apos;s files go to a group named after it
  --skip-unrepresentable    leave out files with characters that Windows-1251
                            cannot hold (without it nothing is imported)

Exit codes: 0 done, 2 wrong use, 3 the import was not done.
</translation>
    </message>
    <message>
        <source>Использование: codalune export ПАПКА [--group ГРУППА] [--record ЗАПИСЬ]
               --format pb|html|md|pdf|copy --to ПУТЬ
               [--encoding utf8|1251] [--force]

Экспортирует записи книжки из ПАПКИ: все, одной группы или одну запись.
  pb    файлы .pb в папку ПУТЬ, по папке на группу
  html  одна страница HTML с цветами редактора и оглавлением
  md    Markdown с блоками кода
  pdf   документ PDF с цветами редактора
  copy  копия файлов записной книжки (байт в байт) в пустую папку ПУТЬ

  --encoding utf8|1251  кодировка файлов .pb (по умолчанию utf8 с меткой)
  --force               заменять уже существующие файлы

Коды выхода: 0 — готово, 2 — неверный вызов, 3 — экспорт не выполнен.
</source>
        <translation>Usage: codalune export FOLDER [--group GROUP] [--record RECORD]
               --format pb|html|md|pdf|copy --to PATH
               [--encoding utf8|1251] [--force]

Exports the records of the notebook in FOLDER: all, one group&apos;s or one record.
  pb    .pb files into the folder PATH, a folder per group
  html  one HTML page in the editor&apos;s colours with a table of contents
  md    Markdown with code blocks
  pdf   a PDF document in the editor&apos;s colours
  copy  a copy of the notebook&apos;s files (byte for byte) into the empty folder PATH

  --encoding utf8|1251  the encoding of the .pb files (default: utf8 with its mark)
  --force               replace files that already exist

Exit codes: 0 done, 2 wrong use, 3 the export was not done.
</translation>
    </message>
    <message>
        <source>Использование: codalune list ПАПКА

Выводит группы и записи книжки из ПАПКИ, по строке на запись:
ГРУППА&lt;Tab&gt;ЗАПИСЬ. Пустая группа выводится строкой ГРУППА&lt;Tab&gt;.

Коды выхода: 0 — готово, 2 — неверный вызов, 3 — книжку не прочитать.
</source>
        <translation>Usage: codalune list FOLDER

Prints the groups and records of the notebook in FOLDER, a line per record:
GROUP&lt;Tab&gt;RECORD. An empty group is printed as GROUP&lt;Tab&gt;.

Exit codes: 0 done, 2 wrong use, 3 the notebook cannot be read.
</translation>
    </message>
    <message>
        <source>Использование: codalune search ПАПКА ТЕКСТ [--whole-word]

Ищет ТЕКСТ в именах и текстах записей книжки из ПАПКИ так же, как поиск
в окне (без учёта регистра), и выводит по строке на каждую найденную
строку: ГРУППА&lt;Tab&gt;ЗАПИСЬ&lt;Tab&gt;НОМЕР СТРОКИ&lt;Tab&gt;СТРОКА. Совпадение в имени
записи выводится со строкой 0 и именем.

  --whole-word  только целые слова

Коды выхода: 0 — найдено, 1 — ничего не найдено, 2 — неверный вызов,
3 — книжку не прочитать.
</source>
        <translation>Usage: codalune search FOLDER TEXT [--whole-word]

Searches the names and texts of the records of the notebook in FOLDER for TEXT
as the window&apos;s search does (case ignored) and prints a line for each line
found: GROUP&lt;Tab&gt;RECORD&lt;Tab&gt;LINE NUMBER&lt;Tab&gt;LINE. A match in a record&apos;s
name is printed with line 0 and the name.

  --whole-word  whole words only

Exit codes: 0 found, 1 nothing found, 2 wrong use,
3 the notebook cannot be read.
</translation>
    </message>
    <message>
        <source>Справка: codalune </source>
        <translation>Help: codalune </translation>
    </message>
    <message>
        <source>нужны ПАПКА и хотя бы один ФАЙЛ</source>
        <translation>FOLDER and at least one FILE are needed</translation>
    </message>
    <message>
        <source>в имени группы знаки, которых нет в Windows-1251</source>
        <translation>the group name has characters that Windows-1251 cannot hold</translation>
    </message>
    <message>
        <source>ничего не импортировано.</source>
        <translation>nothing was imported.</translation>
    </message>
    <message>
        <source>нужна одна ПАПКА</source>
        <translation>one FOLDER is needed</translation>
    </message>
    <message>
        <source>нужны --format и --to</source>
        <translation>--format and --to are needed</translation>
    </message>
    <message>
        <source>PDF здесь недоступен</source>
        <translation>PDF is not available here</translation>
    </message>
    <message>
        <source>нужны ПАПКА и ТЕКСТ</source>
        <translation>FOLDER and TEXT are needed</translation>
    </message>
    <message>
        <source>ТЕКСТ пуст или в нём знаки, которых нет в Windows-1251</source>
        <translation>TEXT is empty or has characters that Windows-1251 cannot hold</translation>
    </message>
    <message>
        <source>неизвестная команда</source>
        <translation>unknown command</translation>
    </message>
    <message>
        <source>параметру %1 нужно значение</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <source>неизвестный параметр %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>папка %1 не найдена</source>
        <translation>folder %1 not found</translation>
    </message>
    <message>
        <source>в папке %1 нет записной книжки (codalune.cdl)</source>
        <translation>the folder %1 holds no notebook (codalune.cdl)</translation>
    </message>
    <message>
        <source>Импортировано записей: %1</source>
        <translation>Records imported: %1</translation>
    </message>
    <message>
        <source>неизвестный формат %1</source>
        <translation>unknown format %1</translation>
    </message>
    <message>
        <source>неизвестная кодировка %1</source>
        <translation>unknown encoding %1</translation>
    </message>
    <message>
        <source>%1: знаки, которых нет в Windows-1251</source>
        <translation>%1: characters that Windows-1251 cannot hold</translation>
    </message>
    <message>
        <source>%1: такой файл уже есть.</source>
        <translation>%1: the file already exists.</translation>
    </message>
</context>
<context>
    <name>CodeView</name>
    <message>
        <source>Строка %1, столбец %2</source>
        <translation>Line %1, column %2</translation>
    </message>
    <message>
        <source>, выделено знаков: %1</source>
        <translation>, %1 characters selected</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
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
        <source>лишний аргумент %1: можно указать только одну папку</source>
        <translation>extra argument %1: only one folder can be given</translation>
    </message>
    <message>
        <source>параметру %1 нужно значение</source>
        <translation>option %1 needs a value</translation>
    </message>
    <message>
        <source>неизвестный параметр %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>папка %1 не найдена</source>
        <translation>folder %1 not found</translation>
    </message>
    <message>
        <source>%1 — не папка</source>
        <translation>%1 is not a folder</translation>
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
    <name>Export</name>
    <message>
        <source>в названии недопустимый знак.</source>
        <translation>the name contains a character that is not allowed.</translation>
    </message>
    <message>
        <source>Без группы</source>
        <translation>No group</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>группы %1 нет.</source>
        <translation>group %1 does not exist.</translation>
    </message>
    <message>
        <source>записи %1 нет.</source>
        <translation>record %1 does not exist.</translation>
    </message>
    <message>
        <source>%1: такой файл уже есть.</source>
        <translation>%1: the file already exists.</translation>
    </message>
    <message>
        <source>%1: папка не пуста.</source>
        <translation>%1: the folder is not empty.</translation>
    </message>
    <message>
        <source>%1: файл не удалось прочитать.</source>
        <translation>%1: the file could not be read.</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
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
    <message>
        <source>текст для восстановления — символическая ссылка, Codalune по ней не читает</source>
        <translation>the text for recovery is a symbolic link, which Codalune does not read through</translation>
    </message>
    <message>
        <source>%1: папка в .codalune — символическая ссылка за пределы записной книжки, Codalune не работает с файлами в ней</source>
        <translation>%1: a folder in .codalune is a symbolic link leading outside the notebook; Codalune does not work with the files in it</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Import</name>
    <message>
        <source>файл не удалось открыть</source>
        <translation>the file could not be opened</translation>
    </message>
    <message>
        <source>файл не удалось прочитать</source>
        <translation>the file could not be read</translation>
    </message>
    <message>
        <source>Без имени</source>
        <translation>Untitled</translation>
    </message>
    <message>
        <source>Импорт</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>запись с таким именем уже есть</source>
        <translation>a record of that name exists</translation>
    </message>
    <message>
        <source>в записной книжке есть группы: укажите группу для записей.</source>
        <translation>the notebook has groups: choose a group for the records.</translation>
    </message>
    <message>
        <source>не все файлы можно импортировать (см. список).</source>
        <translation>not every file can be imported (see the list).</translation>
    </message>
    <message>
        <source>в имени файла знаки, которых нет в кодировке Windows-1251: %1</source>
        <translation>the file name has characters that the Windows-1251 code page cannot hold: %1</translation>
    </message>
    <message>
        <source>%1 в строке %2</source>
        <translation>%1 on line %2</translation>
    </message>
    <message>
        <source>%1 в строках %2</source>
        <translation>%1 on lines %2</translation>
    </message>
    <message>
        <source>%1: знаки, которых нет в кодировке Windows-1251: %2</source>
        <translation>%1: characters that the Windows-1251 code page cannot hold: %2</translation>
    </message>
    <message>
        <source>%1: нет такого файла или папки</source>
        <translation>%1: no such file or folder</translation>
    </message>
    <message>
        <source>%1 — запись %2: %3</source>
        <translation>%1 becomes the record %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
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
        <source>файл изменён другой программой во время изменения</source>
        <translation>another program changed the file during the change</translation>
    </message>
    <message>
        <source>файл повреждён: нулевой байт в позиции %1 (строка %2); записи после этого места не прочитаны, при записи файла они сохраняются без изменений</source>
        <translation>the file is damaged: a zero byte at offset %1 (line %2); the records after that point were not read, and they are kept unchanged when the file is written</translation>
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
    <message>
        <source>Граница списка и текста</source>
        <translation>Border between the list and the text</translation>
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
        <source>Сп&amp;исок или текст</source>
        <translation>List or T&amp;ext</translation>
    </message>
    <message>
        <source>Следу&amp;ющее поле</source>
        <translation>Ne&amp;xt Field</translation>
    </message>
    <message>
        <source>П&amp;редыдущее поле</source>
        <translation>P&amp;revious Field</translation>
    </message>
    <message>
        <source>&amp;Номера строк</source>
        <translation>&amp;Line Numbers</translation>
    </message>
    <message>
        <source>&amp;Полная раскраска</source>
        <translation>&amp;Full Colouring</translation>
    </message>
    <message>
        <source>&amp;Дополнять по трём буквам</source>
        <translation>Complete After &amp;Three Letters</translation>
    </message>
    <message>
        <source>Оформление: &amp;светлое</source>
        <translation>Scheme: Lig&amp;ht</translation>
    </message>
    <message>
        <source>Оформление: &amp;тёмное</source>
        <translation>Scheme: &amp;Dark</translation>
    </message>
    <message>
        <source>&amp;Крупнее</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>&amp;Обычный размер</source>
        <translation>&amp;Normal Size</translation>
    </message>
    <message>
        <source>Зако&amp;мментировать / раскомментировать</source>
        <translation>Co&amp;mment / Uncomment</translation>
    </message>
    <message>
        <source>К парной ско&amp;бке</source>
        <translation>Matching Brac&amp;ket</translation>
    </message>
    <message>
        <source>Допо&amp;лнить слово</source>
        <translation>Complete &amp;Word</translation>
    </message>
    <message>
        <source>Оформление: как в систе&amp;ме</source>
        <translation>Scheme: As in the &amp;System</translation>
    </message>
    <message>
        <source>Ме&amp;льче</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>&amp;Импорт файлов…</source>
        <translation>&amp;Import Files…</translation>
    </message>
    <message>
        <source>Импорт &amp;папки…</source>
        <translation>Import &amp;Folder…</translation>
    </message>
    <message>
        <source>&amp;Экспорт…</source>
        <translation>E&amp;xport…</translation>
    </message>
    <message>
        <source>Пе&amp;чать…</source>
        <translation>&amp;Print…</translation>
    </message>
    <message>
        <source>Экспорт в P&amp;DF…</source>
        <translation>Export to P&amp;DF…</translation>
    </message>
    <message>
        <source>Копировать как &amp;HTML</source>
        <translation>Copy as &amp;HTML</translation>
    </message>
    <message>
        <source>Копировать как &amp;BBCode</source>
        <translation>Copy as &amp;BBCode</translation>
    </message>
    <message>
        <source>Свернуть или развернуть &amp;блок</source>
        <translation>Fold or Unfold &amp;Block</translation>
    </message>
    <message>
        <source>Свернуть &amp;все блоки</source>
        <translation>Fold &amp;All Blocks</translation>
    </message>
    <message>
        <source>Развернуть вс&amp;е блоки</source>
        <translation>&amp;Unfold All Blocks</translation>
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
        <source>В имени есть знаки, которых нет в кодировке Windows-1251: %1.</source>
        <translation>The name has characters that are not in the Windows-1251 code page: %1.</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Notebook</name>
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
        <source>Имя записи слишком длинное для имени файла.</source>
        <translation>The record name is too long for a file name.</translation>
    </message>
    <message>
        <source>в названии недопустимый знак.</source>
        <translation>the name contains a character that is not allowed.</translation>
    </message>
    <message>
        <source>в codalune.cdl появились группы. Перезапустите программу.</source>
        <translation>codalune.cdl now has groups. Restart the program.</translation>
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
        <source>её строку в codalune.cdl не удалось изменить.</source>
        <translation>its line in codalune.cdl could not be changed.</translation>
    </message>
    <message>
        <source>её строку в codalune.cdl не удалось перенести.</source>
        <translation>its line in codalune.cdl could not be moved.</translation>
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
    <message>
        <source>codalune.cdl занят другой программой Codalune.</source>
        <translation>another Codalune is using codalune.cdl.</translation>
    </message>
    <message>
        <source>файл не удалось создать: %1.</source>
        <translation>the file could not be created: %1.</translation>
    </message>
    <message>
        <source>файл не удалось открыть: %1.</source>
        <translation>the file could not be opened: %1.</translation>
    </message>
    <message>
        <source>%1. Прежнее содержимое файла не изменено.</source>
        <translation>%1. The file&apos;s previous contents are unchanged.</translation>
    </message>
    <message>
        <source>файл записи %1 уже есть в папке files.</source>
        <translation>the record file %1 already exists in the files folder.</translation>
    </message>
    <message>
        <source>%1 У двух записей был бы один файл.</source>
        <translation>%1 The two records would share one file.</translation>
    </message>
    <message>
        <source>файл %1 уже есть (тело другой записи или чужой файл).</source>
        <translation>file %1 already exists (another record&apos;s body or a foreign file).</translation>
    </message>
    <message>
        <source>файл записи не переименован: %1.</source>
        <translation>the record&apos;s file was not renamed: %1.</translation>
    </message>
    <message>
        <source>запись уже в группе %1.</source>
        <translation>the record is already in group %1.</translation>
    </message>
    <message>
        <source>группа %1 уже есть.</source>
        <translation>group %1 already exists.</translation>
    </message>
    <message>
        <source>запись %1: %2.</source>
        <translation>record %1: %2.</translation>
    </message>
    <message>
        <source>не удалось записать codalune.cdl: %1.</source>
        <translation>could not write codalune.cdl: %1.</translation>
    </message>
    <message>
        <source>группы %1 больше нет в codalune.cdl.</source>
        <translation>group %1 is no longer in codalune.cdl.</translation>
    </message>
    <message>
        <source>уже есть запись %1.</source>
        <translation>there is already a record %1.</translation>
    </message>
    <message>
        <source>в группе %1 уже есть запись %2.</source>
        <translation>group %1 already has a record %2.</translation>
    </message>
    <message>
        <source>Имя %1 занято Windows для устройства (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, также с любым расширением): такой файл там не создать.</source>
        <translation>The name %1 is reserved by Windows for a device (CON, PRN, AUX, NUL, COM1–COM9, LPT1–LPT9, with any extension too): no such file can be made there.</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>codalune.cdl: %1.</source>
        <translation>codalune.cdl: %1.</translation>
    </message>
</context>
<context>
    <name>NotebookLocation</name>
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
        <source>Папка записной книжки</source>
        <translation>Notebook folder</translation>
    </message>
    <message>
        <source>Не удалось создать записную книжку в папке %1: в ней уже есть «files», и это не папка, а записям нужна папка files.</source>
        <translation>Could not create a notebook in the folder %1: it already holds “files”, which is not a folder, and the records need a folder files.</translation>
    </message>
    <message>
        <source>Не удалось создать записную книжку в папке %1: в ней уже есть codalune.cdl.</source>
        <translation>Could not create a notebook in the folder %1: it already holds codalune.cdl.</translation>
    </message>
    <message>
        <source>Не удалось создать записную книжку в папке %1: %2.</source>
        <translation>Could not create a notebook in the folder %1: %2.</translation>
    </message>
    <message>
        <source>В папке %1 нет записной книжки (файла codalune.cdl).

Создать в ней новую записную книжку, выбрать другую папку или выйти?</source>
        <translation>The folder %1 holds no notebook (no codalune.cdl file).

Create a new notebook there, choose another folder, or quit?</translation>
    </message>
    <message>
        <source>Папки %1 нет.

Создать в ней новую записную книжку, выбрать другую папку или выйти?</source>
        <translation>The folder %1 does not exist.

Create a new notebook there, choose another folder, or quit?</translation>
    </message>
    <message>
        <source>Не удалось открыть записную книжку в папке %1: %2.</source>
        <translation>Could not open the notebook in the folder %1: %2.</translation>
    </message>
    <message>
        <source>Папка новой записной книжки</source>
        <translation>Folder of the new notebook</translation>
    </message>
    <message>
        <source>Создать</source>
        <translation>Create</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>В папке %1 уже есть файлы. Сделать её записной книжкой? Файлы останутся на месте.</source>
        <translation>The folder %1 already holds files. Make it a notebook? The files stay where they are.</translation>
    </message>
    <message>
        <source>Мои записи</source>
        <translation>My notes</translation>
    </message>
</context>
<context>
    <name>NotebookSession</name>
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
        <source>Файл codalune.cdl повреждён: нулевой байт в позиции %1 (строка %2).

Записи до этого места показаны. Остальная часть файла (%3 байт) при каждой записи сохраняется в нём как есть, но записи из неё не показываются, пока файл не исправлен.</source>
        <translation>The file codalune.cdl is damaged: a NUL byte at offset %1 (line %2).

The records before that point are listed. The rest of the file (%3 bytes) is kept in it as it stands whenever the file is written, but its records are not listed until the file is repaired.</translation>
    </message>
    <message>
        <source>Сеанс работы с записной книжкой прервался (%1), когда в записи %2 были несохранённые изменения. Их текст сохранён (%4 байт).</source>
        <translation>A session with the notebook was ended (%1) while the record %2 had unsaved changes. Their text was kept (%4 bytes).</translation>
    </message>
    <message>
        <source>Сеанс работы с записной книжкой прервался (%1), когда в записи %2 группы %3 были несохранённые изменения. Их текст сохранён (%4 байт).</source>
        <translation>A session with the notebook was ended (%1) while the record %2 of the group %3 had unsaved changes. Their text was kept (%4 bytes).</translation>
    </message>
    <message>
        <source>Прерванный сеанс: %1.</source>
        <translation>Ended session: %1.</translation>
    </message>
</context>
<context>
    <name>OutsideChanges</name>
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
    <message>
        <source>Не удалось прочитать файл %1: %2</source>
        <translation>Could not read the file %1: %2</translation>
    </message>
    <message>
        <source>Файл %1 изменён другой программой после того, как запись %2 была открыта здесь. Какой текст оставить?</source>
        <translation>The file %1 was changed by another program after the record %2 was opened here. Which text do you want to keep?</translation>
    </message>
    <message>
        <source>Файл %1 только что изменён другой программой, а в записи %2 здесь есть несохранённые правки. Какой текст оставить?</source>
        <translation>The file %1 has just been changed by another program, and the record %2 has unsaved edits here. Which text do you want to keep?</translation>
    </message>
</context>
<context>
    <name>Print</name>
    <message>
        <source>Страница %1</source>
        <translation>Page %1</translation>
    </message>
    <message>
        <source>страницы PDF не удалось нарисовать.</source>
        <translation>the PDF&apos;s pages could not be drawn.</translation>
    </message>
</context>
<context>
    <name>RecordActions</name>
    <message>
        <source>Файл не обноружен! В названии не допустимый знак! Удалить вручную запись из codalune.cdl!</source>
        <translation>File not found! The name contains a character that is not allowed! Remove the record from codalune.cdl by hand!</translation>
    </message>
    <message>
        <source>Запись не открыта, сохранять нечего. Выберите запись в списке.</source>
        <translation>No record is open, so there is nothing to save. Choose a record in the list.</translation>
    </message>
    <message>
        <source>Фаил сохранен</source>
        <translation>File saved</translation>
    </message>
    <message>
        <source>Восстановленный текст (не сохранён в записи)</source>
        <translation>Recovered text (not saved in a record)</translation>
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
    <message>
        <source>В записи %1 есть несохранённые изменения. Сохранить их?</source>
        <translation>The record %1 has unsaved changes. Save them?</translation>
    </message>
    <message>
        <source>Запись %1 не открыта. Файл %2: %3 Codalune не читает и не пишет файлы вне папки files записной книжки.</source>
        <translation>The record %1 was not opened. The file %2: %3 Codalune reads and writes no file outside the notebook’s files folder.</translation>
    </message>
    <message>
        <source>Запись %1 не открыта. Файл %2: %3</source>
        <translation>The record %1 was not opened. The file %2: %3</translation>
    </message>
    <message>
        <source>Запись %1 не создана: %2</source>
        <translation>The record %1 was not created: %2</translation>
    </message>
    <message>
        <source>Файл %1 не сохранён: в тексте есть знаки, которых нет в кодировке Windows-1251: %2 (первый из них в строке %3). Замените или удалите их и сохраните снова.</source>
        <translation>The file %1 was not saved: the text has characters that Windows-1251 cannot hold: %2 (the first of them on line %3). Replace or remove them and save again.</translation>
    </message>
    <message>
        <source>Не удалось сохранить файл %1: %2</source>
        <translation>Could not save the file %1: %2</translation>
    </message>
    <message>
        <source>Запись %1 не удалена: %2</source>
        <translation>The record %1 was not deleted: %2</translation>
    </message>
    <message>
        <source>Запись %1 не переименована: %2</source>
        <translation>The record %1 was not renamed: %2</translation>
    </message>
    <message>
        <source>Запись %1 не перемещена: %2</source>
        <translation>The record %1 was not moved: %2</translation>
    </message>
    <message>
        <source>Группа %1 не создана: %2</source>
        <translation>The group %1 was not created: %2</translation>
    </message>
    <message>
        <source>Группа %1 не переименована: %2</source>
        <translation>The group %1 was not renamed: %2</translation>
    </message>
    <message>
        <source>Группа %1 не удалена: %2</source>
        <translation>The group %1 was not deleted: %2</translation>
    </message>
    <message>
        <source>В группе %1 записей: %2. Удалить группу? Её записи перейдут в корзину.</source>
        <translation>Group %1 holds records: %2. Delete the group? Its records will go to the trash.</translation>
    </message>
    <message>
        <source>Запись не восстановлена: %1</source>
        <translation>The record was not restored: %1</translation>
    </message>
    <message>
        <source>Версия записи %1 не восстановлена: %2</source>
        <translation>The version of record %1 was not restored: %2</translation>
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
        <source>системная ошибка %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>на месте каталога находится файл</source>
        <translation>there is a file in the directory&apos;s place</translation>
    </message>
    <message>
        <source>файл нельзя перенести на другой диск</source>
        <translation>the file cannot be moved to another disk</translation>
    </message>
</context>
<context>
    <name>Search</name>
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
    <message>
        <source>Кэш поиска не сохранить (%1): записи индексируются в памяти при каждом запуске</source>
        <translation>The search cache cannot be kept (%1): the records are indexed in memory at every start</translation>
    </message>
    <message>
        <source>Этой записи больше нет в записной книжке: %1</source>
        <translation>This record is no longer in the notebook: %1</translation>
    </message>
</context>
<context>
    <name>Text</name>
    <message>
        <source>«%1»</source>
        <translation>“%1”</translation>
    </message>
</context>
<context>
    <name>Transfer</name>
    <message>
        <source>Codalune</source>
        <translation>Codalune</translation>
    </message>
    <message>
        <source>Откройте запись: сейчас ни одна не открыта.</source>
        <translation>Open a record first: none is open now.</translation>
    </message>
    <message>
        <source>Импорт</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>В этих файлах есть знаки, которых нет в кодировке Windows-1251, и без потерь их не импортировать:

</source>
        <translation>These files have characters that the Windows-1251 code page cannot hold, and cannot be imported without losing them:

</translation>
    </message>
    <message>
        <source>
Импортировать остальные файлы без них?</source>
        <translation>
Import the other files without them?</translation>
    </message>
    <message>
        <source>Пропустить эти файлы</source>
        <translation>Skip these files</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Ничего не импортировано:

</source>
        <translation>Nothing was imported:

</translation>
    </message>
    <message>
        <source>Импорт записей…</source>
        <translation>Importing records…</translation>
    </message>
    <message>
        <source>Файлы PureBasic и текст (*.pb *.pbi *.pbf *.txt);;Все файлы (*)</source>
        <translation>PureBasic files and text (*.pb *.pbi *.pbf *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>Импорт файлов</source>
        <translation>Import files</translation>
    </message>
    <message>
        <source>Импорт папки</source>
        <translation>Import a folder</translation>
    </message>
    <message>
        <source>Куда поместить записи из папки и её вложенных папок?</source>
        <translation>Where should the records of the folder and its subfolders go?</translation>
    </message>
    <message>
        <source>По группе на папку</source>
        <translation>A group per folder</translation>
    </message>
    <message>
        <source>В показанную группу</source>
        <translation>Into the shown group</translation>
    </message>
    <message>
        <source>Страница HTML (*.html)</source>
        <translation>HTML page (*.html)</translation>
    </message>
    <message>
        <source>Markdown (*.md)</source>
        <translation>Markdown (*.md)</translation>
    </message>
    <message>
        <source>Документ PDF (*.pdf)</source>
        <translation>PDF document (*.pdf)</translation>
    </message>
    <message>
        <source>Файлы .pb в UTF-8, в папку (*)</source>
        <translation>.pb files in UTF-8, into a folder (*)</translation>
    </message>
    <message>
        <source>Файлы .pb в Windows-1251, в папку (*)</source>
        <translation>.pb files in Windows-1251, into a folder (*)</translation>
    </message>
    <message>
        <source>Копия записной книжки, в пустую папку (*)</source>
        <translation>A copy of the notebook, into an empty folder (*)</translation>
    </message>
    <message>
        <source>Экспорт</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Печать не удалась: принтер не принял страницы.</source>
        <translation>Printing failed: the printer did not take the pages.</translation>
    </message>
    <message>
        <source>Экспорт в PDF</source>
        <translation>Export to PDF</translation>
    </message>
    <message>
        <source>Импорт не выполнен: %1</source>
        <translation>The import was not done: %1</translation>
    </message>
    <message>
        <source>Импортировано записей: %1 (импорт прерван).</source>
        <translation>Records imported: %1 (the import was stopped).</translation>
    </message>
    <message>
        <source>Импортировано записей: %1.</source>
        <translation>Records imported: %1.</translation>
    </message>
    <message>
        <source>%1 (строка %2)</source>
        <translation>%1 (line %2)</translation>
    </message>
    <message>
        <source>Запись не создана: в тексте есть знаки, которых нет в кодировке Windows-1251: %1.</source>
        <translation>No record made: the text holds characters that Windows-1251 cannot hold: %1.</translation>
    </message>
    <message>
        <source>Экспорт не выполнен: %1</source>
        <translation>The export was not done: %1</translation>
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
        <source>Запись восстановлена как %1 в группе %2.</source>
        <translation>The record was restored as %1 in group %2.</translation>
    </message>
    <message>
        <source>Корзину не удалось прочитать: %1</source>
        <translation>Could not read the trash: %1</translation>
    </message>
    <message>
        <source>Корзина не очищена: %1</source>
        <translation>The trash was not emptied: %1</translation>
    </message>
</context>
<context>
    <name>VersionsWindow</name>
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
        <source>Версий этой записи пока нет: они появляются при сохранении.</source>
        <translation>This record has no versions yet: they appear when it is saved.</translation>
    </message>
    <message>
        <source>Версии записи %1</source>
        <translation>Versions of record %1</translation>
    </message>
    <message>
        <source>Версии не удалось прочитать: %1</source>
        <translation>Could not read the versions: %1</translation>
    </message>
</context>
</TS>
