#include "highlight/vocabulary.h"

namespace highlight {

// Each list exactly as it has always been written: repetitions, the full stop of "#WS_ICONIC.",
// the "_" of "SendMessage_" and the blank of "float buffer" are part of the data. The literals
// are Windows-1251 bytes; a list is split into adjacent literals only after a comma.
const std::array<WordList, kWordListCount> VocabularyTable = {{
    // 1
    {"BASS_StreamFree,float buffer,BASS_ChannelGetData,BASS_ChannelPlay,BASS_ChannelPause,"
     "BASS_ChannelStop,BASS_ChannelSetPosition,BASS_SetVolume,BASS_ChannelGetInfo,"
     "BASS_StreamCreateURL,SetGadgetState,DeleteFile,OpenFile",
     kLetters, CommandColour},
    // 2
    {"SetGadgetColor,GetGadgetState,CaptureFullScreen,CaptureWindow,ForegroundWindowGet,"
     "PlaySound,SaveCapture,FormatDate,Date,HyperLinkGadget,LoadImage,SkinWin,HideWindow,"
     "BASS_Init,BASS_StreamCreateFile,BASS_StreamPlay",
     kLetters, CommandColour},
    // 3
    {"WaitWindowEvent,EventWindow,SetGadgetItemText,EventGadget,SetGadgetFont,RGB,"
     "ResizeGadget,ContainerGadget,GadgetWidth,CloseGadgetList,InitSound,UsePNGImageDecoder,"
     "UsePNGImageEncoder,CatchSound,CatchImage,CheckBoxGadget",
     kLetters, CommandColour},
    // 4
    {"FileSeek,WriteStringN,CloseFile,MessageRequester,ReadFile,ReadData,WebGadget,"
     "SplitterGadget,CreatePopupMenu,MenuItem,MenuBar,IsMouseOver,DisplayPopupMenu,LoadFont",
     kLetters, CommandColour},
    // 5
    {"OpenWindow,ButtonGadget,OFile,SetClipboardText,CloseWindow,GetClipboardText,"
     "DateGadget,TextGadget,SendMessage_,StringGadget,SetGadgetText,CreateImage,Line,"
     "ImageOutput,StartDrawing,StopDrawing,ImageGadget",
     kLetters, CommandColour},
    // 6
    {"GadgetID,OpenFileRequester,CreateGadgetList,GetGadgetText,SyntaxHighlightEditor,"
     "GetPathPart,ProgramFilename,EditorGadget,ImageID,GetProgramName,SetWindowColor,Box,"
     "DrawingMode,FrontColor,LineXY,StopDrawing",
     kLetters, CommandColour},
    // 7
    {"ACos,ASin,ATan,Abs,Add3DArchive,AddBillboard,AddDate,AddElement,AddGadgetColumn,"
     "AddGadgetItem,AddGadgetItem3D,AddKeyboardShortcut,AddMailAttachment,"
     "AddMailAttachmentData,AddMailRecipient,AddMaterialLayer",
     kLetters, CommandColour},
    // 8
    {"AddPackFile,AddPackMemory,AddStatusBarField,AddSysTrayIcon,AllocateMemory,"
     "AmbientColor,AnimateEntity,AntialiasingMode,Asc,AttachNodeObject,AudioCDLength,"
     "AudioCDName,AudioCDStatus,AudioCDTrackLength,AudioCDTrackSeconds",
     kLetters, CommandColour},
    // 9
    {"AudioCDTracks,AvailableProgramOutput,AvailableScreenMemory,AvailableSerialPortInput,"
     "AvailableSerialPortOutput",
     kLetters, CommandColour},
    // 10
    {"BackColor,Base64Decoder,Base64Encoder,BillboardGroupID,BillboardGroupLocate,"
     "BillboardGroupMaterial,BillboardGroupX,BillboardGroupY,BillboardGroupZ,"
     "BillboardHeight,BillboardLocate,BillboardWidth,BillboardX",
     kLetters, CommandColour},
    // 11
    {"BillboardY,BillboardZ,Bin,Blue,Box,ButtonGadget,ButtonGadget3D,ButtonImageGadget", kLetters,
     CommandColour},
    // 12
    {"CRC32FileFingerprint,CRC32Fingerprint,CalendarGadget,CallCFunction,CallCFunctionFast,"
     "CallFunction,CallFunctionFast,CameraBackColor,CameraFOV,CameraID,CameraLocate,"
     "CameraLookAt,CameraProjectionMode,CreateToolBar",
     kLetters, CommandColour},
    // 13
    {"CameraProjectionX,CameraProjectionY,CameraRange,CameraRenderMode,CameraX,CameraY,"
     "CameraZ,CatchImage,CatchModule,CatchSound,CatchSprite,CatchXML,ChangeAlphaIntensity,"
     "ChangeCurrentElement,ChangeGamma,CreateWater",
     kLetters, CommandColour},
    // 14
    {"ChangeSysTrayIcon,CheckBoxGadget,CheckBoxGadget3D,CheckEntityCollision,"
     "CheckFTPConnection,CheckFilename,ChildXMLNode,Chr,Circle,ClearBillboards,"
     "ClearClipboard,ClearConsole,ClearGadgetItems,ClearGadgetItems3D",
     kLetters, CommandColour},
    // 15
    {"ClearList,ClearScreen,ClipSprite,CloseConsole,CloseDatabase,CloseFTP,CloseFile,"
     "CloseGadgetList,CloseGadgetList3D,CloseHelp,CloseLibrary,CloseNetworkConnection,"
     "CloseNetworkServer,ClosePack,ClosePreferences",
     kLetters, CommandColour},
    // 16
    {"CloseProgram,CloseScreen,CloseSerialPort,CloseSubMenu,CloseWindow,CloseWindow3D,"
     "ColorRequester,ComboBoxGadget,ComboBoxGadget3D,CompareMemory,CompareMemoryString,"
     "ConnectionID,ConsoleColor,ConsoleCursor,CreateXML",
     kLetters, CommandColour},
    // 17
    {"ConsoleError,ConsoleLocate,ConsoleTitle,ContainerGadget,ContainerGadget3D,"
     "CopyDirectory,CopyEntity,CopyFile,CopyImage,CopyLight,CopyMaterial,CopyMemory,"
     "CopyMemoryString,CopyMesh,CopySprite,CopyXMLNode,Cos",
     kLetters, CommandColour},
    // 18
    {"CountBillboards,CountGadgetItems,CountGadgetItems3D,CountLibraryFunctions,"
     "CountMaterialLayers,CountProgramParameters,CountRenderedTriangles,CountString,"
     "CreateBillboardGroup,CreateCamera,CreateDirectory",
     kLetters, CommandColour},
    // 19
    {"CreateEntity,CreateFTPDirectory,CreateFile,CreateImage,CreateImageMenu,CreateLight,"
     "CreateMail,CreateMaterial,CreateMenu,CreateMesh,CreateMutex,CreateNetworkServer,"
     "CreateNode,CreatePack,CreatePalette,CreateXMLNode",
     kLetters, CommandColour},
    // 20
    {"CreateParticleEmitter,CreatePopupImageMenu,CreatePopupMenu,CreatePreferences,"
     "CreateRegularExpression,CreateSemaphore,CreateSprite,CreateSprite3D,CreateStatusBar,"
     "CreateTerrain,CreateTexture,CreateThread",
     kLetters, CommandColour},
    // 21
    {"DESFingerprint,DatabaseColumnName,DatabaseColumnType,DatabaseColumns,"
     "DatabaseDriverDescription,DatabaseDriverName,DatabaseError,DatabaseID,DatabaseQuery,"
     "DatabaseUpdate,Date,DateGadget,Day,DayOfWeek,DayOfYear",
     kLetters, CommandColour},
    // 22
    {"DefaultPrinter,Delay,DeleteDirectory,DeleteElement,DeleteFTPDirectory,DeleteFTPFile,"
     "DeleteFile,DeleteXMLNode,DesktopDepth,DesktopFrequency,DesktopHeight,DesktopMouseX,"
     "DesktopMouseY,DesktopName,DesktopWidth",
     kLetters, CommandColour},
    // 23
    {"DesktopX,DesktopY,DetachNodeObject,DirectoryEntryAttributes,DirectoryEntryDate,"
     "DirectoryEntryName,DirectoryEntrySize,DirectoryEntryType,DisableGadget,"
     "DisableGadget3D,DisableMaterialLighting,DisableMenuItem",
     kLetters, CommandColour},
    // 24
    {"DisableToolBarButton,DisableWindow,DisableWindow3D,DisplayAlphaSprite,DisplayPalette,"
     "DisplayPopupMenu,DisplayRGBFilter,DisplayShadowSprite,DisplaySolidSprite,"
     "DisplaySprite,DisplaySprite3D,DisplayTranslucentSprite",
     kLetters, CommandColour},
    // 25
    {"DisplayTransparentSprite,DragFiles,DragImage,DragOSFormats,DragPrivate,DragText,"
     "DrawAlphaImage,DrawImage,DrawText,DrawingBuffer,DrawingBufferPitch,"
     "DrawingBufferPixelFormat,DrawingFont,DrawingMode",
     kLetters, CommandColour},
    // 26
    {"EditorGadget,EditorGadget3D,EjectAudioCD,ElapsedMilliseconds,Ellipse,EnableGadgetDrop,"
     "EnableGraphicalConsole,EnableWindowDrop,EnableWorldCollisions,EnableWorldPhysics,"
     "Engine3DFrameRate,EntityAnimationLength",
     kLetters, CommandColour},
    // 27
    {"EntityID,EntityLocate,EntityLookAt,EntityMaterial,EntityPhysicBody,EntityRenderMode,"
     "EntityX,EntityY,EntityZ,EnvironmentVariableName,EnvironmentVariableValue,Eof,"
     "ErrorAddress,ErrorCode,ErrorFile,ErrorLine",
     kLetters, CommandColour},
    // 28
    {"ErrorMessage,ErrorRegister,ErrorTargetAddress,EventClient,EventDropAction,"
     "EventDropBuffer,EventDropFiles,EventDropImage,EventDropPrivate,EventDropSize,"
     "EventDropText,EventDropType,EventDropX,EventDropY,EventGadget",
     kLetters, CommandColour},
    // 29
    {"EventGadget3D,EventMenu,EventServer,EventType,EventType3D,EventWindow,EventWindow3D,"
     "ExamineAssembly,ExamineDatabaseDrivers,ExamineDesktops,ExamineDirectory,"
     "ExamineEnvironmentVariables,ExamineFTPDirectory",
     kLetters, CommandColour},
    // 30
    {"ExamineIPAddresses,ExamineJoystick,ExamineKeyboard,ExamineLibraryFunctions,"
     "ExamineMD5Fingerprint,ExamineMouse,ExaminePreferenceGroups,ExaminePreferenceKeys,"
     "ExamineSHA1Fingerprint,ExamineScreenModes",
     kLetters, CommandColour},
    // 31
    {"ExamineXMLAttributes,ExplorerComboGadget,ExplorerListGadget,ExplorerTreeGadget,"
     "ExportXML,ExportXMLSize,ExtractRegularExpression,ExamineWorldCollisions",
     kLetters, CommandColour},
    // 32
    {"FTPDirectoryEntryAttributes,FTPDirectoryEntryDate,FTPDirectoryEntryName,"
     "FTPDirectoryEntrySize,FTPDirectoryEntryType,FTPProgress,FileBuffersSize,FileID,"
     "FileSeek,FileSize,FillArea,FindString,FinishDatabaseQuery",
     kLetters, CommandColour},
    // 33
    {"FinishDirectory,FinishFTPDirectory,FinishFingerprint,FirstDatabaseRow,FirstElement,"
     "FirstWorldCollisionEntity,FlipBuffers,FlushFileBuffers,Fog,FontID,FontRequester,"
     "FormatDate,FormatXML,Frame3DGadget,Frame3DGadget3D",
     kLetters, CommandColour},
    // 34
    {"FreeBillboardGroup,FreeCamera,FreeEntity,FreeFont,FreeGadget,FreeGadget3D,FreeImage,"
     "FreeLight,FreeMail,FreeMaterial,FreeMemory,FreeMenu,FreeMesh,FreeModule,FreeMovie,"
     "FreeMutex,FreeNode,FreePalette,FreeParticleEmitter",
     kLetters, CommandColour},
    // 35
    {"FreeRegularExpression,FreeSemaphore,FreeSound,FreeSound3D,FreeSprite,FreeSprite3D,"
     "FreeStatusBar,FreeTexture,FreeToolBar,FreeXML,FrontColor",
     kLetters, CommandColour},
    // 36
    {"GadgetHeight,GadgetHeight3D,GadgetID,GadgetID3D,GadgetItemID,GadgetToolTip,"
     "GadgetToolTip3D,GadgetType,GadgetType3D,GadgetWidth,GadgetWidth3D,GadgetX,GadgetX3D,"
     "GadgetY,GadgetY3D,GetActiveGadget",
     kLetters, CommandColour},
    // 37
    {"GetActiveWindow,GetActiveWindow3D,GetClientIP,GetClientPort,GetClipboardImage,"
     "GetClipboardText,GetCurrentDirectory,GetDatabaseDouble,GetDatabaseFloat,"
     "GetDatabaseLong,GetDatabaseQuad,GetDatabaseString",
     kLetters, CommandColour},
    // 38
    {"GetEntityAnimationTime,GetEntityFriction,GetEntityMass,GetEnvironmentVariable,"
     "GetExtensionPart,GetFTPDirectory,GetFileAttributes,GetFileDate,GetFilePart,"
     "GetFunction,GetFunctionEntry,GetGadgetAttribute",
     kLetters, CommandColour},
    // 39
    {"GetGadgetColor,GetGadgetData,GetGadgetData3D,GetGadgetFont,GetGadgetItemAttribute,"
     "GetGadgetItemColor,GetGadgetItemData,GetGadgetItemData3D,GetGadgetItemState,"
     "GetGadgetItemState3D,GetGadgetItemText",
     kLetters, CommandColour},
    // 40
    {"GetGadgetState,GetGadgetState3D,GetGadgetText,GetGadgetText3D,GetHTTPHeader,"
     "GetHomeDirectory,GetMailAttribute,GetMailBody,GetMenuItemState,GetMenuItemText,"
     "GetMenuTitleText,GetModulePosition,GetModuleRow",
     kLetters, CommandColour},
    // 41
    {"GetPaletteColor,GetPathPart,GetSerialPortStatus,GetTemporaryDirectory,"
     "GetToolBarButtonState,GetURLPart,GetWindowColor,GetWindowState,GetWindowTitle,"
     "GetWindowTitle3D,GetXMLAttribute,GetXMLEncoding",
     kLetters, CommandColour},
    // 42
    {"GetXMLNodeOffset,GetXMLNodeText,GetXMLStandalone,GrabImage,GrabSprite,Green,"
     "GetGadgetAttribute3D,GetGadgetItemText3D,GetXMLNodeName,GetActiveGadget3D",
     kLetters, CommandColour},
    // 43
    {"Hex,HideBillboardGroup,HideEntity,HideGadget,HideGadget3D,HideLight,HideMenu,"
     "HideParticleEmitter,HideWindow,HideWindow3D,HostName,Hour,HyperLinkGadget",
     kLetters, CommandColour},
    // 44
    {"IPAddressField,IPAddressGadget,IPString,ImageDepth,ImageGadget,ImageGadget3D,"
     "ImageHeight,ImageID,ImageOutput,ImageWidth,InitAudioCD,InitEngine3D,InitJoystick,"
     "InitKeyboard,InitMouse,InitMovie,InitNetwork",
     kLetters, CommandColour},
    // 45
    {"InitPalette,InitScintilla,InitSound,InitSprite,InitSprite3D,Inkey,Input,InputEvent3D,"
     "InputRequester,InsertElement,InstructionAddress,InstructionString,Int,IntQ,"
     "IsBillboardGroup,IsCamera,IsDatabase",
     kLetters, CommandColour},
    // 46
    {"IsDirectory,IsEntity,IsFile,IsFingerprint,IsFont,IsFtp,IsGadget,IsGadget3D,IsImage,"
     "IsLibrary,IsLight,IsMail,IsMaterial,IsMenu,IsMesh,IsModule,IsMovie,IsNode,IsPalette,"
     "IsParticleEmitter,IsProgram",
     kLetters, CommandColour},
    // 47
    {"IsRegularExpression,IsScreenActive,IsSerialPort,IsSound,IsSound3D,IsSprite,IsSprite3D,"
     "IsStatusBar,IsSysTrayIcon,IsTexture,IsThread,IsToolBar,IsWindow,IsWindow3D,IsXML",
     kLetters, CommandColour},
    // 48
    {"JoystickAxisX,JoystickAxisY,JoystickButton", kLetters, CommandColour},
    // 49
    {"KeyboardInkey,KeyboardMode,KeyboardPushed,KeyboardReleased,KillProgram,KillThread", kLetters,
     CommandColour},
    // 50
    {"LCase,LSet,LTrim,LastElement,Left,Len,LibraryFunctionAddress,LibraryFunctionName,"
     "LibraryID,LightColor,LightLocate,LightSpecularColor,Line,LineXY,ListIconGadget,"
     "ListIndex,ListSize,ListViewGadget,ListViewGadget3D",
     kLetters, CommandColour},
    // 51
    {"LoadFont,LoadImage,LoadMesh,LoadModule,LoadMovie,LoadPalette,LoadSound,LoadSound3D,"
     "LoadSprite,LoadTexture,LoadWorld,LoadXML,Loc,LockMutex,Lof,Log,Log10",
     kLetters, CommandColour},
    // 52
    {"MD5FileFingerprint,MD5Fingerprint,MDIGadget,MailProgress,MainXMLNode,MakeIPAddress,"
     "MatchRegularExpression,MaterialAmbientColor,MaterialBlendingMode,MaterialDiffuseColor,"
     "MaterialFilteringMode,MaterialID",
     kLetters, CommandColour},
    // 53
    {"MaterialShadingMode,MaterialSpecularColor,MemorySize,MemoryStringLength,MenuBar,"
     "MenuHeight,MenuID,MenuItem,MenuTitle,MeshID,MessageRequester,Mid,Minute,ModuleVolume,"
     "Month,MouseButton,MouseDeltaX,MouseDeltaY",
     kLetters, CommandColour},
    // 54
    {"MouseLocate,MousePick,MouseWheel,MouseX,MouseY,MoveBillboard,MoveBillboardGroup,"
     "MoveCamera,MoveEntity,MoveLight,MoveMemory,MoveNode,MoveParticleEmitter,MoveXMLNode,"
     "MovieAudio,MovieHeight,MovieInfo",
     kLetters, CommandColour},
    // 55
    {"MovieLength,MovieSeek,MovieStatus,MovieWidth", kLetters, CommandColour},
    // 56
    {"NetworkClientEvent,NetworkServerEvent,NewPrinterPage,NextDatabaseDriver,"
     "NextDatabaseRow,NextDirectoryEntry,NextElement,NextEnvironmentVariable,"
     "NextFTPDirectoryEntry,NextFingerprint,NextIPAddress,NextInstruction",
     kLetters, CommandColour},
    // 57
    {"NextLibraryFunction,NextPackFile,NextPreferenceGroup,NextPreferenceKey,NextScreenMode,"
     "NextSelectedFilename,NextWorldCollision,NextXMLAttribute,NextXMLNode,NodeID,"
     "NodeLocate,NodeLookAt,NodeX,NodeY,NodeZ",
     kLetters, CommandColour},
    // 58
    {"OSVersion,OnErrorCall,OnErrorDefault,OnErrorExit,OnErrorGoto,OpenConsole,OpenDatabase,"
     "OpenDatabaseRequester,OpenFTP,OpenFile,OpenFileRequester,OpenGadgetList,"
     "OpenGadgetList3D,OpenHelp,OpenLibrary,OpenNetworkConnection",
     kLetters, CommandColour},
    // 59
    {"OpenPack,OpenPreferences,OpenScreen,OpenSerialPort,OpenSubMenu,OpenWindow,"
     "OpenWindow3D,OpenWindowedScreen,OptionGadget,OptionGadget3D",
     kLetters, CommandColour},
    // 60
    {"PackFileSize,PackMemory,PackerCallback,PanelGadget,PanelGadget3D,ParentXMLNode,"
     "Parse3DScripts,ParseDate,ParticleColorFader,ParticleColorRange,ParticleEmissionRate,"
     "ParticleEmitterDirection,ParticleEmitterID",
     kLetters, CommandColour},
    // 61
    {"ParticleEmitterLocate,ParticleEmitterX,ParticleEmitterY,ParticleEmitterZ,"
     "ParticleMaterial,ParticleSize,ParticleTimeToLive,ParticleVelocity,PathRequester,"
     "PauseAudioCD,PauseMovie,PauseThread,PeekB,PeekC,PeekD",
     kLetters, CommandColour},
    // 62
    {"PeekF,PeekI,PeekL,PeekQ,PeekS,PeekW,PickX,PickY,PickZ,PlayAudioCD,PlayModule,"
     "PlayMovie,PlaySound,PlaySound3D,Plot,Point,PointPick,PokeB,PokeC,PokeD,PokeF,PokeI,"
     "PokeL,PokeQ,PokeS,PokeW,Pow,PreferenceComment",
     kLetters, CommandColour},
    // 63
    {"PreferenceGroup,PreferenceGroupName,PreferenceKeyName,PreferenceKeyValue,"
     "PreviousDatabaseRow,PreviousElement,PreviousXMLNode,Print,PrintN,PrintRequester,"
     "PrinterOutput,PrinterPageHeight,PrinterPageWidth",
     kLetters, CommandColour},
    // 64
    {"ProgramExitCode,ProgramFilename,ProgramID,ProgramParameter,ProgramRunning,"
     "ProgressBarGadget,ProgressBarGadget3D",
     kLetters, CommandColour},
    // 65
    {"RGB,RSet,RTrim,RaiseError,Random,RandomSeed,RawKey,ReAllocateMemory,ReadByte,"
     "ReadCharacter,ReadConsoleData,ReadData,ReadDouble,ReadFile,ReadFloat,ReadInteger,"
     "ReadLong,ReadPreferenceDouble,ReadPreferenceFloat",
     kLetters, CommandColour},
    // 66
    {"ReadPreferenceInteger,ReadPreferenceLong,ReadPreferenceQuad,ReadPreferenceString,"
     "ReadProgramData,ReadProgramError,ReadProgramString,ReadQuad,ReadSerialPortData,"
     "ReadString,ReadStringFormat,ReadWord",
     kLetters, CommandColour},
    // 67
    {"ReceiveFTPFile,ReceiveHTTPFile,ReceiveNetworkData,ReceiveNetworkFile,Red,"
     "RegularExpressionError,ReleaseMouse,RemoveBillboard,RemoveEnvironmentVariable,"
     "RemoveGadgetColumn,RemoveGadgetItem,RemoveGadgetItem3D",
     kLetters, CommandColour},
    // 68
    {"RemoveKeyboardShortcut,RemoveMailRecipient,RemoveMaterialLayer,RemovePreferenceGroup,"
     "RemovePreferenceKey,RemoveString,RemoveSysTrayIcon,RemoveXMLAttribute,RenameFTPFile,"
     "RenameFile,RenderMovieFrame,RenderWorld",
     kLetters, CommandColour},
    // 69
    {"ReplaceRegularExpression,ReplaceString,ResetList,ResizeBillboard,ResizeEntity,"
     "ResizeGadget,ResizeGadget3D,ResizeImage,ResizeMovie,ResizeParticleEmitter,"
     "ResizeWindow,ResizeWindow3D,ResolveXMLAttributeName",
     kLetters, CommandColour},
    // 70
    {"ResolveXMLNodeName,ResumeAudioCD,ResumeMovie,ResumeThread,Right,RootXMLNode,"
     "RotateBillboardGroup,RotateCamera,RotateEntity,RotateMaterial,RotateNode,"
     "RotateSprite3D,Round,RunProgram",
     kLetters, CommandColour},
    // 71
    {"SHA1FileFingerprint,SHA1Fingerprint,SaveFileRequester,SaveImage,SaveSprite,SaveXML,"
     "ScaleEntity,ScintillaGadget,ScintillaSendMessage,ScreenID,ScreenModeDepth,"
     "ScreenModeHeight,ScreenModeRefreshRate,ScreenModeWidth",
     kLetters, CommandColour},
    // 72
    {"ScreenOutput,ScrollAreaGadget,ScrollAreaGadget3D,ScrollBarGadget,ScrollBarGadget3D,"
     "ScrollMaterial,Second,SecondWorldCollisionEntity,SelectElement,SelectedFilePattern,"
     "SelectedFontColor,SelectedFontName",
     kLetters, CommandColour},
    // 73
    {"SelectedFontSize,SelectedFontStyle,SendFTPFile,SendMail,SendNetworkData,"
     "SendNetworkFile,SendNetworkString,SerialPortError,SerialPortID,SerialPortTimeouts,"
     "SetActiveGadget,SetActiveGadget3D,SetActiveWindow",
     kLetters, CommandColour},
    // 74
    {"SetActiveWindow3D,SetClipboardImage,SetClipboardText,SetCurrentDirectory,"
     "SetDragCallback,SetDropCallback,SetEntityAnimationTime,SetEntityFriction,"
     "SetEntityMass,SetEnvironmentVariable,SetFTPDirectory,SetFileAttributes",
     kLetters, CommandColour},
    // 75
    {"SetFileDate,SetFrameRate,SetGUITheme3D,SetGadgetAttribute,SetGadgetAttribute3D,"
     "SetGadgetColor,SetGadgetData,SetGadgetData3D,SetGadgetFont,SetGadgetItemAttribute,"
     "SetGadgetItemColor,SetGadgetItemData",
     kLetters, CommandColour},
    // 76
    {"SetGadgetItemData3D,SetGadgetItemState,SetGadgetItemState3D,SetGadgetItemText,"
     "SetGadgetItemText3D,SetGadgetState,SetGadgetState3D,SetGadgetText,SetGadgetText3D,"
     "SetMailAttribute,SetMailBody,SetMenuItemState",
     kLetters, CommandColour},
    // 77
    {"SetMenuItemText,SetMenuTitleText,SetMeshData,SetModulePosition,SetPaletteColor,"
     "SetRefreshRate,SetSerialPortStatus,SetToolBarButtonState,SetURLPart,SetWindowCallback,"
     "SetWindowColor,SetWindowState,SetWindowTitle",
     kLetters, CommandColour},
    // 78
    {"SetWindowTitle3D,SetXMLAttribute,SetXMLEncoding,SetXMLNodeName,SetXMLNodeOffset,"
     "SetXMLNodeText,SetXMLStandalone,ShowGUI,SignalSemaphore,Sin,SkyBox,SkyDome,"
     "SmartWindowRefresh,SortArray,SortList,SortStructuredArray",
     kLetters, CommandColour},
    // 79
    {"SortStructuredList,Sound3DID,SoundCone3D,SoundFrequency,SoundPan,SoundRange3D,"
     "SoundVolume,SoundVolume3D,Space,SpinGadget,SpinGadget3D,SplitterGadget,"
     "Sprite3DBlendingMode,Sprite3DQuality,SpriteCollision",
     kLetters, CommandColour},
    // 80
    {"SpriteDepth,SpriteHeight,SpriteID,SpriteOutput,SpritePixelCollision,SpriteWidth,Sqr,"
     "Start3D,StartDrawing,StartPrinting,StartSpecialFX,StatusBarHeight,StatusBarID,"
     "StatusBarImage,StatusBarText,StickyWindow",
     kLetters, CommandColour},
    // 81
    {"Stop3D,StopAudioCD,StopDrawing,StopModule,StopMovie,StopPrinting,StopSound,"
     "StopSound3D,StopSpecialFX,Str,StrD,StrF,StrU,StringByteLength,StringField,"
     "StringGadget,StringGadget3D,Sun,SwapElements,SysTrayIconToolTip",
     kLetters, CommandColour},
    // 82
    {"Tan,TerrainHeight,TextGadget,TextGadget3D,TextHeight,TextWidth,TextureHeight,"
     "TextureID,TextureWidth,ThreadID,ThreadPriority,ToolBarHeight,ToolBarID,"
     "ToolBarImageButton,ToolBarSeparator,ToolBarStandardButton",
     kLetters, CommandColour},
    // 83
    {"ToolBarToolTip,TrackBarGadget,TransformSprite3D,TransparentSpriteColor,TreeGadget,"
     "Trim,TruncateFile,TryLockMutex,TrySemaphore",
     kLetters, CommandColour},
    // 84
    {"UCase,URLDecoder,URLEncoder,UnlockMutex,UnpackMemory,UseAudioCD,UseBuffer,"
     "UseFLACSoundDecoder,UseGadgetList,UseJPEG2000ImageDecoder,UseJPEG2000ImageEncoder,"
     "UseJPEGImageDecoder,UseJPEGImageEncoder",
     kLetters, CommandColour},
    // 85
    {"UseODBCDatabase,UseOGGSoundDecoder,UsePNGImageDecoder,UsePNGImageEncoder,"
     "UseSQLiteDatabase,UseTGAImageDecoder,UseTIFFImageDecoder",
     kLetters, CommandColour},
    // 86
    {"Val,ValD,ValF", kLetters, CommandColour},
    // 87
    {"WaitProgram,WaitSemaphore,WaitThread,WaitWindowEvent,WebGadget,WebGadgetPath,"
     "WindowBounds,WindowEvent,WindowEvent3D,WindowHeight,WindowHeight3D,WindowID,"
     "WindowID3D,WindowMouseX,WindowMouseY,WindowOutput",
     kLetters, CommandColour},
    // 88
    {"WindowWidth,WindowWidth3D,WindowX,WindowX3D,WindowY,WindowY3D,WorldDebug,WorldGravity,"
     "WorldShadows,WriteByte,WriteCharacter,WriteConsoleData,WriteData,WriteDouble,"
     "WriteFloat,WriteInteger,WriteLong",
     kLetters, CommandColour},
    // 89
    {"WritePreferenceDouble,WritePreferenceFloat,WritePreferenceInteger,WritePreferenceLong,"
     "WritePreferenceQuad,WritePreferenceString,WriteProgramData,WriteProgramString,"
     "WriteProgramStringN,WriteQuad",
     kLetters, CommandColour},
    // 90
    {"WriteSerialPortData,WriteSerialPortString,WriteString,WriteStringFormat,WriteStringN,"
     "WriteWord",
     kLetters, CommandColour},
    // 91
    {"XMLAttributeName,XMLAttributeValue,XMLChildCount,XMLError,XMLErrorLine,"
     "XMLErrorPosition,XMLNodeFromID,XMLNodeFromPath,XMLNodePath,XMLNodeType,XMLStatus",
     kLetters, CommandColour},
    // 92
    {"Year", kLetters, CommandColour},
    // 93
    {"ZoomSprite3D", kLetters, CommandColour},
    // 94
    {"if,end,endif,case,select,endselect,While,Wend,Else,CompilerIf,CompilerElse,"
     "CompilerEndIf,And,Break,IncludeFile,Enumeration,EndEnumeration,For,To,Next,"
     "DataSection,IncludeBinary,EndDataSection,Delay",
     kLetters, KeywordColour},
    // 95
    {"repeat,forever,until,or,not,procedure,endprocedure", kLetters, ConstantColour},
    // 96
    {"#PB_Window_ScreenCentered,#PB_Window_WindowCentered,#PB_Window_SystemMenu,"
     "#PB_Window_MaximizeGadget,#PB_Window_MinimizeGadget,#PB_Window_SizeGadget,"
     "#PB_Window_Invisible,#PB_Window_BorderLess,#WS_SIZEBOX,#WS_BORDER",
     kLetters, ConstantColour},
    // 97
    {"#WS_CAPTION,#WS_CHILD,#WS_CHILDWINDOW,#WS_CLIPCHILDREN,#WS_CLIPSIBLINGS,#WS_DISABLED,"
     "#WS_DLGFRAME,#WS_GROUP,#WS_HSCROLL,#WS_ICONIC.,#WS_MAXIMIZE,#WS_MAXIMIZEBOX,"
     "#WS_MINIMIZE,#WS_MINIMIZEBOX,#WS_OVERLAPPED",
     kLetters, ConstantColour},
    // 98
    {"#WS_TABSTOP,#WS_THICKFRAME,#WS_TILED,#WS_TILEDWINDOW,#WS_VISIBLE,#WS_VSCROLL,"
     "#PB_Event_CloseWindow,#PB_Event_Gadget,#PB_Event_Menu,#PB_Event_Repaint,"
     "#PB_Event_SizeWindow,#PB_Event_MoveWindow,#PB_Event_ActivateWindow",
     kLetters, ConstantColour},
    // 99
    {"#WM_LBUTTONDOWN,#WM_RBUTTONDOWN,#PB_ClipboardImage,#PB_ClipboardImage,"
     "#PB_ClipboardImage,#PB_Sprite_Memory,#PB_Sprite_Alpha,#PB_Sprite_Texture,"
     "#PB_Sprite_Memory,#PB_Sprite_Alpha,#PB_Sprite_Texture,#PB_Sprite_Memory",
     kLetters, ConstantColour},
    // 100
    {"#PB_Sprite_Alpha,#PB_Sprite_Texture,#PB_Sprite_Memory,#PB_Sprite_Alpha,"
     "#PB_Sprite_Texture,#PB_ToolBarIcon_New,#PB_ToolBarIcon_Open,#PB_ToolBarIcon_Save,"
     "#PB_ToolBarIcon_Print,#PB_ToolBarIcon_Find,#PB_ToolBarIcon_Replace",
     kLetters, ConstantColour},
    // 101
    {"#PB_ToolBarIcon_Cut,#PB_ToolBarIcon_Copy,#PB_ToolBarIcon_Paste,#PB_ToolBarIcon_Redo,"
     "#PB_ToolBarIcon_Delete,#PB_ToolBarIcon_Properties,#PB_ToolBarIcon_Help,"
     "#PB_Container_BorderLess,#PB_Container_Flat,#WS_SYSMENU",
     kLetters, ConstantColour},
    // 102
    {"#PB_Explorer_Name,#PB_Explorer_Size,#PB_Explorer_Type,#PB_Explorer_Attributes,"
     "#PB_Explorer_Created,#PB_Explorer_Modified,#PB_Explorer_Accessed,#True,#False,"
     "#PB_Button_Right,#PB_Button_Left,#PB_Button_Default",
     kLetters, ConstantColour},
    // 103
    {"#PB_Button_MultiLine,#PB_Button_Toggle,#PB_Calendar_Borderless,#PB_CheckBox_Right,"
     "#PB_CheckBox_Center,#PB_ComboBox_Editable,#PB_ComboBox_LowerCase,"
     "#PB_ComboBox_UpperCase,#WS_SIZEBOX,#WS_POPUPWINDOW,#WS_POPUP",
     kLetters, ConstantColour},
    // 104
    {"#PB_Container_Raised,#PB_Container_Single,#PB_Container_Double,#PB_Date_Checkbox,"
     "#PB_Editor_ReadOnly,#PB_Explorer_DrivesOnly,#PB_Explorer_Editable,"
     "#PB_Explorer_NoMyDocuments,#PB_Explorer_BorderLess",
     kLetters, ConstantColour},
    // 105
    {"#PB_Explorer_MultiSelect,#PB_Explorer_GridLines,#PB_Explorer_HeaderDragDrop,"
     "#PB_Explorer_FullRowSelect,#PB_Explorer_NoFiles,#PB_Explorer_NoFolders,"
     "#PB_Explorer_NoParentFolder,#PB_Explorer_NoDirectoryChange",
     kLetters, ConstantColour},
    // 106
    {"#PB_Explorer_NoDriveRequester,#PB_Explorer_NoSort,#PB_Explorer_NoMyDocuments,"
     "#PB_Explorer_AutoSort,#PB_Explorer_BorderLess,#PB_Explorer_AlwaysShowSelection,"
     "#PB_Explorer_NoLines,#PB_Explorer_NoButtons,#PB_Explorer_NoFiles",
     kLetters, ConstantColour},
    // 107
    {"#PB_Explorer_NoDriveRequester,#PB_Explorer_NoMyDocuments,#PB_Explorer_AutoSort,"
     "#PB_Frame3D_Single,#PB_Frame3D_Double,#PB_Frame3D_Flat,#PB_Calendar_Minimum,"
     "#PB_Calendar_Maximum,#PB_Date_Minimum,#PB_Date_Maximum",
     kLetters, ConstantColour},
    // 108
    {"#PB_MDI_SizedItem,#PB_MDI_ItemWidth,#PB_MDI_ItemHeight,#PB_Explorer_File,"
     "#PB_Explorer_Directory,#PB_Explorer_Selected,#PB_ListIcon_Selected,"
     "#PB_ListIcon_Checked,#PB_MDI_Normal,#PB_MDI_Maximize,#PB_MDI_Minimize",
     kLetters, ConstantColour},
    // 109
    {"#PB_MDI_Hide,#PB_MDI_Show,#PB_Tree_Selected,#PB_Tree_Expanded,#PB_Tree_Collapsed,"
     "#PB_Tree_Checked,#PB_Explorer_File,#PB_Explorer_Directory,#True,#False,"
     "#PB_Image_Border,#PB_ListIcon_CheckBoxes,#PB_ListIcon_MultiSelect",
     kLetters, ConstantColour},
    // 110
    {"#PB_ListIcon_GridLines,#PB_ListIcon_FullRowSelect,#PB_ListIcon_HeaderDragDrop,"
     "#PB_ListIcon_AlwaysShowSelection,#PB_MDI_AutoSize,#PB_MDI_BorderLess,"
     "#PB_MDI_NoScrollBars,#PB_ProgressBar_Smooth,#PB_ProgressBar_Vertical",
     kLetters, ConstantColour},
    // 111
    {"#PB_ScrollArea_Flat,#PB_ScrollArea_Raised,#PB_ScrollArea_Single,"
     "#PB_ScrollArea_BorderLess,#PB_ScrollArea_Center,#PB_ScrollBar_Vertical,"
     "#PB_MDI_ItemWidth,#PB_MDI_ItemHeight,#PB_Calendar_Bold,#PB_Calendar_Normal",
     kLetters, ConstantColour},
    // 112
    {"#PB_ListIcon_Selected,#PB_ListIcon_Checked,#PB_MDI_Normal,#PB_MDI_Maximize,"
     "#PB_MDI_Minimize,#PB_MDI_Hide,#PB_MDI_Show,#PB_Tree_Selected,#PB_Tree_Expanded,"
     "#PB_Tree_Collapsed,#PB_Tree_Checked,#PB_MDI_Cascade",
     kLetters, ConstantColour},
    // 113
    {"#PB_MDI_TileVertically,#PB_MDI_TileHorizontally,#PB_MDI_Next,#PB_MDI_Previous,"
     "#PB_MDI_Arrange,#PB_Splitter_Vertical,#PB_Splitter_Separator,#PB_Splitter_FirstFixed,"
     "#PB_Splitter_SecondFixed,#PB_Splitter_FirstMinimumSize",
     kLetters, ConstantColour},
    // 114
    {"#PB_Splitter_SecondMinimumSize,#PB_String_Numeric,#PB_String_Password,"
     "#PB_String_ReadOnly,#PB_String_LowerCase,#PB_String_UpperCase,#PB_String_BorderLess,"
     "#PB_Text_Center,#ES_Center,#PB_Text_Center,#PB_Text_Right",
     kLetters, ConstantColour},
    // 115
    {"#PB_Text_Border,#PB_TrackBar_Ticks,#PB_TrackBar_Vertical,#PB_Tree_AlwaysShowSelection,"
     "#PB_Tree_NoLines,#PB_Tree_NoButtons,#PB_Tree_CheckBoxes,#PB_Web_Back,#PB_Web_Forward,"
     "#PB_Gadget_BackColor,#PB_Gadget_LineColor",
     kLetters, ConstantColour},
    // 116
    {"#PB_Web_Stop,#PB_Web_Refresh,#PB_Web_Mozilla,#PB_ListView_Multiselect,"
     "#PB_ListView_ClickSelect,#PB_Hyperlink_Underline,#PB_Gadget_FrontColor,"
     "#PB_Gadget_BackColor,#PB_Gadget_LineColor,#PB_Gadget_FrontColor",
     kLetters, ConstantColour},
    // 117
    {"#PB_Gadget_FrontColor,#PB_Gadget_BackColor,#PB_Gadget_LineColor,#PB_Gadget_FrontColor,"
     "#PB_Gadget_BackColor,#PB_Gadget_LineColor,#PB_Window_Normal,#PB_Window_Maximize,"
     "#PB_Window_Minimize,#PB_Window_Normal",
     kLetters, ConstantColour},
    // 118
    {"#PB_Window_Maximize,#PB_Window_Minimize,#PB_Movie_Rendered,#PB_Keyboard_International,"
     "#PB_Keyboard_AllowSystemKeys,#PB_Spin_ReadOnly,#PB_Spin_Numeric,"
     "#PB_MessageRequester_YesNo,#PB_MessageRequester_YesNoCancel",
     kLetters, ConstantColour},
    // 119
    {"#PB_MessageRequester_Ok,#MB_ABORTRETRYIGNORE,#MB_OK,#MB_OKCANCEL,#MB_RETRYCANCEL,"
     "#MB_YESNO,#MB_YESNOCANCEL,#MB_ICONEXCLAMATION,#MB_ICONWARNING,#MB_ICONINFORMATION,"
     "#MB_ICONASTERISK,#MB_ICONQUESTION,#MB_ICONSTOP",
     kLetters, ConstantColour},
    // 120
    {"#MB_ICONERROR,#MB_ICONHAND,#PB_Font_Bold,#PB_Font_Italic,#PB_Font_Underline,"
     "#PB_Font_StrikeOut,#PB_Font_HighQuality,#PB_FileSystem_Recursive,#PB_FileSystem_Force,"
     "#PB_FileSystem_Recursive,#PB_FileSystem_Force",
     kLetters, ConstantColour},
    // 121
    {"#PB_FileSystem_Hidden,#PB_FileSystem_Archive,#PB_FileSystem_Compressed,"
     "#PB_FileSystem_Normal,#PB_FileSystem_ReadOnly,#PB_FileSystem_System,#PB_Date_Year,"
     "#PB_Date_Month,#PB_Date_Week,#PB_Date_Day,#PB_Date_Hour",
     kLetters, ConstantColour},
    // 122
    {"#PB_Date_Minute,#PB_Date_Second,#PB_3DArchive_FileSystem,#PB_3DArchive_Zip,"
     "#PB_Engine3D_Current,#PB_Engine3D_Average,#PB_Engine3D_Maximum,#PB_Engine3D_Minimum,"
     "#PB_Engine3D_Reset,#PB_Material_Add,#PB_Material_Replace",
     kLetters, ConstantColour},
    // 123
    {"#PB_Material_AlphaBlend,#PB_Material_Modulate,#PB_Material_Add,"
     "#PB_Material_AlphaBlend,#PB_Material_Color,#PB_Material_None,#PB_Material_Bilinear,"
     "#PB_Material_Trilinear,#PB_Material_Flat,#PB_Material_Gouraud",
     kLetters, ConstantColour},
    // 124
    {"#PB_Material_Phong,#PB_Material_Fixed,#PB_Material_Animated,#PB_Material_Fixed,"
     "#PB_Material_Animated,#MB_ABORTRETRYIGNORE,#MB_OK,#MB_OKCANCEL,#MB_RETRYCANCEL,"
     "#MB_YESNO,#MB_YESNOCANCEL,#MB_ICONEXCLAMATION",
     kLetters, ConstantColour},
    // 125
    {"#MB_ICONINFORMATION,#MB_ICONASTERISK,#MB_ICONQUESTION,#MB_ICONSTOP,#MB_ICONERROR,"
     "#MB_ICONHAND,#PB_Mesh_Vertices,#PB_Mesh_Triangles,#PB_Mesh_UVCoordinates,"
     "#PB_Mesh_Normals,#PB_Mesh_Colors,#PB_OS_Windows_NT3_51",
     kLetters, ConstantColour},
    // 126
    {"#PB_OS_Windows_95,#PB_OS_Windows_NT_4,#PB_OS_Windows_98,#PB_OS_Windows_ME,"
     "#PB_OS_Windows_2000,#PB_OS_Windows_XP,#PB_OS_Windows_Server_2003,"
     "#PB_OS_Windows_Future,#PB_Particle_Point,#PB_Particle_Box,#PB_Sort_Byte",
     kLetters, ConstantColour},
    // 127
    {"#PB_Sort_Word,#PB_Sort_Long,#PB_Sort_String,#PB_Sort_Float,#PB_Sort_Byte,"
     "#PB_Sort_Word,#PB_Sort_Long,#PB_Sort_String,#PB_Sort_Float,#MB_ICONASTERISK,"
     "#MB_ICONEXCLAMATION,#MB_ICONHAND,#MB_ICONQUESTION,#MB_OK",
     kLetters, ConstantColour},
    // 128
    {"#FILE_ATTRIBUTE_ARCHIVE,#FILE_ATTRIBUTE_HIDDEN,#FILE_ATTRIBUTE_NORMAL,"
     "#FILE_ATTRIBUTE_OFFLINE,#FILE_ATTRIBUTE_READONLY,#FILE_ATTRIBUTE_SYSTEM,"
     "#FILE_ATTRIBUTE_TEMPORARY,#PRINTER_CONTROL_PAUSE,#PRINTER_CONTROL_PURGE",
     kLetters, ConstantColour},
    // 129
    {"#PRINTER_CONTROL_RESUME,#WS_OVERLAPPEDWINDOW,#PRINTER_CONTROL_SET_STATUS,"
     "#PB_Explorer_AlwaysShowSelection,#PB_Ignore,#Window_0,#PB_Window_TitleBar",
     kLetters, ConstantColour},
    // 130
    {"<,>,(,),1,2,3,4,5,6,7,8,9,0", "", ConstantColour},
    // 131: ;,-,{,},а,б,в,г,д,е,ё,ж,з,и,й,к,л,м,н,о,п,р,с,т,у,ф,х,с,ч,ш,ь,ы,щ,ц,ъ,э,ю,я
    {";,-,{,},\xE0,\xE1,\xE2,\xE3,\xE4,\xE5,\xB8,\xE6,\xE7,\xE8,\xE9,\xEA,\xEB,\xEC,\xED,"
     "\xEE,\xEF,\xF0,\xF1,\xF2,\xF3,\xF4,\xF5,\xF1,\xF7,\xF8,\xFC,\xFB,\xF9,\xF6,\xFA,\xFD,"
     "\xFE,\xFF",
     "", CyrillicColour},
}};

} // namespace highlight
