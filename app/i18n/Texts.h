// The text numbers the program uses, each named for what its English text
// says and declared once, with that English text in the comment above it
// (Language.h gives the text of a number in the chosen language). Where the
// tables give two numbers the same words, each number keeps a name of its
// own, told apart by where it is shown.
//
// Header only, constants only: any thread. A text a screen newly shows gets
// its name here, beside those of its screen family.
#pragma once

// -------------------------------------------------------------------------
// Buttons and form rows

// "Submit"
constexpr int kTextSubmit = 1;
// "Next"
constexpr int kTextNext = 2;
// "OK"
constexpr int kTextOK = 4;
// "Cancel"
constexpr int kTextCancel = 5;
// "Username"
constexpr int kTextUsername = 6;
// "Password"
constexpr int kTextPasswordRow = 7;
// "PASSWORD"
constexpr int kTextPasswordTitle = 8;
// "Email"
constexpr int kTextEmail = 9;
// "Finish"
constexpr int kTextFinish = 10;
// "Alert"
constexpr int kTextAlert = 11;
// "None"
constexpr int kTextNone = 13;
// "Skip"
constexpr int kTextSkip = 14;
// "Save"
constexpr int kTextSave = 15;
// "Done"
constexpr int kTextDone = 16;
// "DONE"
constexpr int kTextDoneCaps = 17;
// "Search"
constexpr int kTextSearch = 19;
// "IP"
constexpr int kTextIP = 23;
// "Turn This Device Into An IP Camera"
constexpr int kTextTurnDeviceIntoIPCamera = 25;
// "Switch to normal App mode"
constexpr int kTextSwitchToNormalAppMode = 26;
// "Logout"
constexpr int kTextLogout = 27;
// "Show Password"
constexpr int kTextShowPassword = 29;
// "Sign Up"
constexpr int kTextSignUp = 31;

// -------------------------------------------------------------------------
// The side menu

// "Menu"
constexpr int kTextMenu = 32;
// "Home"
constexpr int kTextHome = 33;
// "Security"
constexpr int kTextSecurity = 34;
// "Events"
constexpr int kTextEvents = 35;
// "Add Camera"
constexpr int kTextAddCamera = 37;
// "Zwave Device"
constexpr int kTextZwaveDevice = 40;
// "Scene"
constexpr int kTextScene = 41;
// "Trigger"
constexpr int kTextTrigger = 42;
// "Accounts"
constexpr int kTextAccounts = 43;
// "Contact"
constexpr int kTextContact = 44;
// "System Messages"
constexpr int kTextSystemMessages = 46;
// "Chat"
constexpr int kTextChat = 47;
// "Settings"
constexpr int kTextSettings = 48;
// "About"
constexpr int kTextAbout = 49;
// "Tutorial"
constexpr int kTextTutorial = 50;

// -------------------------------------------------------------------------
// The welcome gift

// "Get FREE Welcome Gift"
constexpr int kTextGetFreeWelcomeGift = 63;
// "New users only, claim yours below"
constexpr int kTextNewUsersOnly = 64;
// "1 year 4 hours video history plan"
constexpr int kTextYear4HoursPlan = 65;
// "Cloud continuous recording\nFor 1 any camera added"
constexpr int kTextContinuousForAnyCamera = 66;
// "1 year 24 hours video history plan"
constexpr int kTextYear24HoursPlan = 67;
// "Cloud continuous recording\nFor 1 phone as camera only"
constexpr int kTextContinuousForPhoneCamera = 68;

// -------------------------------------------------------------------------
// Month and weekday names

// "January"
constexpr int kTextJanuary = 70;
// "February"
constexpr int kTextFebruary = 71;
// "March"
constexpr int kTextMarch = 72;
// "April"
constexpr int kTextApril = 73;
// "May"
constexpr int kTextMay = 74;
// "June"
constexpr int kTextJune = 75;
// "July"
constexpr int kTextJuly = 76;
// "August"
constexpr int kTextAugust = 77;
// "September"
constexpr int kTextSeptember = 78;
// "October"
constexpr int kTextOctober = 79;
// "November"
constexpr int kTextNovember = 80;
// "December"
constexpr int kTextDecember = 81;
// "JANUARY"
constexpr int kTextJanuaryCaps = 82;
// "FEBRUARY"
constexpr int kTextFebruaryCaps = 83;
// "MARCH"
constexpr int kTextMarchCaps = 84;
// "APRIL"
constexpr int kTextAprilCaps = 85;
// "MAY"
constexpr int kTextMayCaps = 86;
// "JUNE"
constexpr int kTextJuneCaps = 87;
// "JULY"
constexpr int kTextJulyCaps = 88;
// "AUGUST"
constexpr int kTextAugustCaps = 89;
// "SEPTEMBER"
constexpr int kTextSeptemberCaps = 90;
// "OCTOBER"
constexpr int kTextOctoberCaps = 91;
// "NOVEMBER"
constexpr int kTextNovemberCaps = 92;
// "DECEMBER"
constexpr int kTextDecemberCaps = 93;
// "Jan"
constexpr int kTextJan = 94;
// "Feb"
constexpr int kTextFeb = 95;
// "Mar"
constexpr int kTextMar = 96;
// "Apr"
constexpr int kTextApr = 97;
// "May"
constexpr int kTextMayShort = 98;
// "June"
constexpr int kTextJuneShort = 99;
// "July"
constexpr int kTextJulyShort = 100;
// "Aug"
constexpr int kTextAug = 101;
// "Sept"
constexpr int kTextSept = 102;
// "Oct"
constexpr int kTextOct = 103;
// "Nov"
constexpr int kTextNov = 104;
// "Dec"
constexpr int kTextDec = 105;
// "MON"
constexpr int kTextMonCaps = 178;
// "TUE"
constexpr int kTextTueCaps = 179;
// "WED"
constexpr int kTextWedCaps = 180;
// "THU"
constexpr int kTextThuCaps = 181;
// "FRI"
constexpr int kTextFriCaps = 182;
// "SAT"
constexpr int kTextSatCaps = 183;
// "SUN"
constexpr int kTextSunCaps = 184;
// "MONDAY"
constexpr int kTextMondayCaps = 185;
// "TUESDAY"
constexpr int kTextTuesdayCaps = 186;
// "WEDNESDAY"
constexpr int kTextWednesdayCaps = 187;
// "THURSDAY"
constexpr int kTextThursdayCaps = 188;
// "FRIDAY"
constexpr int kTextFridayCaps = 189;
// "SATURDAY"
constexpr int kTextSaturdayCaps = 190;
// "SUNDAY"
constexpr int kTextSundayCaps = 191;
// "Mon"
constexpr int kTextMon = 192;
// "Tue"
constexpr int kTextTue = 193;
// "Wed"
constexpr int kTextWed = 194;
// "Thu"
constexpr int kTextThu = 195;
// "Fri"
constexpr int kTextFri = 196;
// "Sat"
constexpr int kTextSat = 197;
// "Sun"
constexpr int kTextSun = 198;

// -------------------------------------------------------------------------
// Event and recording lists, the About page

// "EVENTS"
constexpr int kTextEventsTitle = 69;
// "RECORDING"
constexpr int kTextRecordingTitle = 106;
// "About"
constexpr int kTextAboutTitle = 107;
// "by " + the web domain
constexpr int kTextByWebDomain = 108;
// "Version"
constexpr int kTextVersion = 109;
// "Build"
constexpr int kTextBuild = 110;

// -------------------------------------------------------------------------
// The mode chooser

// "PREFERENCE"
constexpr int kTextPreferenceTitle = 111;
// "Tessaview Console"
constexpr int kTextTessaviewConsole = 112;
// "View and control your any IP cameras and DIY your smart home"
constexpr int kTextViewAndControlCameras = 113;
// "Mobile E2EE IP Camera"
constexpr int kTextMobileE2EECamera = 114;
// "Turn your phone into an end-to-end encrypted cloud IP camera and security camera hub"
constexpr int kTextTurnPhoneIntoE2EECamera = 115;
// "Cloud Camera Hub"
constexpr int kTextCloudCameraHub = 116;
// "Turn your phone into an E2EE cloud camera hub, protect your any camera's privacy"
constexpr int kTextTurnPhoneIntoCameraHub = 117;

// -------------------------------------------------------------------------
// Sign-in, registration and authorisation

// "LOGIN"
constexpr int kTextLoginTitle = 118;
// "Username/Email"
constexpr int kTextUsernameOrEmail = 119;
// "Login"
constexpr int kTextLogin = 120;
// "Create Account"
constexpr int kTextCreateAccount = 121;
// "Forgotten your password?"
constexpr int kTextForgottenYourPassword = 122;
// "Please enter the username"
constexpr int kTextEnterUsername = 123;
// "Please enter the password"
constexpr int kTextEnterPassword = 124;
// "Forget Security Code"
constexpr int kTextForgetSecurityCode = 125;
// "Please check your email to find out how to reset your security code."
constexpr int kTextCheckEmailToResetCode = 126;
// "mode error"
constexpr int kTextModeError = 127;
// "error token"
constexpr int kTextErrorToken = 128;
// "Network error, please try again"
constexpr int kTextNetworkError = 133;
// "Please enter your account's email address or contact with your master account user"
constexpr int kTextEnterAccountEmailOrAskMaster = 134;
// "Account email address"
constexpr int kTextAccountEmailAddress = 135;
// "Please login to your mail box and reset your password."
constexpr int kTextLoginToMailboxToReset = 136;
// "REGISTRATION"
constexpr int kTextRegistrationTitle = 137;
// "Incomplete information"
constexpr int kTextIncompleteInformation = 138;
// "Mailbox format error"
constexpr int kTextMailboxFormatError = 139;
// "Password must be at least 7 characters, contain at least one letter and one number character."
constexpr int kTextPasswordRule = 140;
// "Please input your email address again"
constexpr int kTextEnterEmailAgain = 141;
// "Account email address"
constexpr int kTextNewAccountEmailAddress = 142;
// "Email does not match"
constexpr int kTextEmailDoesNotMatch = 143;
// "Registration successful"
constexpr int kTextRegistrationSuccessful = 144;
// "Below is your end-to-end encryption key security code, please write it down or take a screen" ...
constexpr int kTextSecurityCodeWarning = 145;
// "AUTHORIZATION"
constexpr int kTextAuthorizationTitle = 146;
// "Auth Code"
constexpr int kTextAuthCode = 148;
// "Auth Code Error"
constexpr int kTextAuthCodeError = 149;
// "Please input your account's encryption key security code"
constexpr int kTextEnterEncryptionSecurityCode = 150;
// "Please contact with the master account user to get your authentication code"
constexpr int kTextAskMasterForAuthCode = 151;
// "Oops! Please Try Again."
constexpr int kTextOopsTryAgain = 612;
// "Try Again"
constexpr int kTextTryAgain = 613;
// "Loading"
constexpr int kTextLoadingStatus = 614;
// "Login error, please login again!"
constexpr int kTextLoginAgain = 617;
// "Authorization code has been used, please contact with the master account user to set your authentication code."
constexpr int kTextAuthCodeUsed = 618;
// "AuthKey Error"
constexpr int kTextAuthKeyError = 634;

// -------------------------------------------------------------------------
// Security: arm states, delays and the PIN

// "DISARMED"
constexpr int kTextDisarmedCaps = 152;
// "ARMED AWAY"
constexpr int kTextArmedAwayCaps = 153;
// "ARMED STAY"
constexpr int kTextArmedStayCaps = 154;
// "EXIT DELAY"
constexpr int kTextExitDelayCaps = 155;
// "ENTRY DELAY"
constexpr int kTextEntryDelayCaps = 156;
// "Arm Stay"
constexpr int kTextArmStay = 160;
// "Arm Away"
constexpr int kTextArmAway = 161;
// "Armed Stay"
constexpr int kTextArmedStay = 162;
// "Armed Away"
constexpr int kTextArmedAway = 163;
// "Exit Delay"
constexpr int kTextExitDelayState = 164;
// "Entry Delay"
constexpr int kTextEntryDelayState = 165;
// "Are your sure to disarm your system?"
constexpr int kTextSureToDisarm = 166;
// "Are you sure to disarm? There will be no siren sound in your hub when intrusion detected!"
constexpr int kTextSureToDisarmNoSiren = 167;
// "Exit Delay"
constexpr int kTextExitDelaySetting = 592;
// "Exit delay time"
constexpr int kTextExitDelayTime = 593;
// "Entry Delay"
constexpr int kTextEntryDelaySetting = 594;
// "Entry delay time"
constexpr int kTextEntryDelayTime = 595;
// "SECURITY SETTINGS"
constexpr int kTextSecuritySettingsTitle = 633;
// "Security PIN"
constexpr int kTextSecurityPin = 650;
// "Enter the new PIN again."
constexpr int kTextEnterNewPinAgain = 2006;
// "The two PINs differ. Start again."
constexpr int kTextPinsDiffer = 2007;
// "Password must not contain spaces."
constexpr int kTextPasswordNoSpaces = 2350;

// -------------------------------------------------------------------------
// Schedules

// "SCHEDULE"
constexpr int kTextScheduleTitle = 169;
// "From Time"
constexpr int kTextFromTime = 174;
// "To Time"
constexpr int kTextToTime = 175;
// "The end time must be later than the start time!"
constexpr int kTextEndTimeMustBeLater = 176;
// "Repeat"
constexpr int kTextRepeat = 177;
// "Not found this camera!"
constexpr int kTextCameraNotFound = 201;
// "24 hours a day, 7 days a week"
constexpr int kText24Hours7Days = 202;
// "Are you sure to delete this schedule?"
constexpr int kTextSureToDeleteSchedule = 203;

// -------------------------------------------------------------------------
// The TV box

// "NAME DEVICE"
constexpr int kTextNameDeviceTitle = 205;
// "Device Name"
constexpr int kTextDeviceName = 207;
// "Please input Device name!"
constexpr int kTextInputDeviceName = 208;
// "ADD CAMERA"
constexpr int kTextAddCameraTitle = 209;
// "Are you sure to switch to mobile camera mode? You could switch back in the mobile camera settings."
constexpr int kTextSureToSwitchToCameraMode = 213;
// "SET CAMERA WIFI"
constexpr int kTextSetCameraWifiTitle = 222;
// "Detecting devices in your local network ..."
constexpr int kTextDetectingDevices = 239;
// "DETECT TV BOX"
constexpr int kTextDetectTVBoxTitle = 240;

// -------------------------------------------------------------------------
// Camera settings and camera information

// "Snapshot address"
constexpr int kTextSnapshotAddress = 250;
// "Snapshot HTTP Port"
constexpr int kTextSnapshotHttpPort = 251;
// "TV App Multiple View Support"
constexpr int kTextTVMultipleViewSupport = 252;
// "Please check your camera's CGI documentation to get the snapshot API, we will use this to play the" ...
constexpr int kTextCheckCgiForSnapshotApi = 256;
// "The HTTP Port of Snapshot API is 80 for most of the cameras, unless user updates it by camera's web interface"
constexpr int kTextSnapshotPortIsUsually80 = 257;
// "Ftp server"
constexpr int kTextFtpServer = 283;
// "Ftp server port"
constexpr int kTextFtpServerPort = 284;
// "Ftp user"
constexpr int kTextFtpUser = 285;
// "Ftp password"
constexpr int kTextFtpPassword = 286;
// "Admin"
constexpr int kTextAdmin = 287;
// "Please login to your camera's web admin portal, and use below information to setup the alarm trigger"
constexpr int kTextLoginToCameraAdminForAlarm = 288;
// "CAMERA SETTINGS"
constexpr int kTextCameraSettingsTitle = 290;
// "Camera Name"
constexpr int kTextCameraName = 291;
// "Recording"
constexpr int kTextRecording = 292;
// "Continuous"
constexpr int kTextContinuous = 294;
// "Any Camera"
constexpr int kTextAnyCamera = 295;
// "Ostrel Camera"
constexpr int kTextOstrelCamera = 296;
// "Mobile Camera"
constexpr int kTextMobileCamera = 297;
// "Schedule"
constexpr int kTextSchedule = 298;
// "Scheduled"
constexpr int kTextScheduled = 299;
// "Connecting..."
constexpr int kTextConnecting = 300;
// "Select Camera Hub"
constexpr int kTextSelectCameraHub = 302;
// "Alarm Type"
constexpr int kTextAlarmType = 303;
// "Interior Camera"
constexpr int kTextInteriorCamera = 304;
// "Perimeter Camera"
constexpr int kTextPerimeterCamera = 305;
// "Interior"
constexpr int kTextInterior = 306;
// "Perimeter"
constexpr int kTextPerimeter = 307;
// "Video IP address"
constexpr int kTextVideoIPAddress = 309;
// "Video Port"
constexpr int kTextVideoPort = 310;
// "Video Protocol"
constexpr int kTextVideoProtocol = 311;
// "Video address"
constexpr int kTextVideoAddress = 312;
// "Ftp Settings"
constexpr int kTextFtpSettings = 313;
// "PAL/NTSC"
constexpr int kTextPalNtsc = 315;
// "PAL"
constexpr int kTextPal = 316;
// "The camera will reboot to make this change effective!"
constexpr int kTextRebootToApply = 317;
// "NTSC"
constexpr int kTextNtsc = 318;
// "On/Off"
constexpr int kTextOnOff = 319;
// "Audio"
constexpr int kTextAudio = 320;
// "Local Storage"
constexpr int kTextLocalStorage = 321;
// "Flip Vertically"
constexpr int kTextFlipVertically = 322;
// "Torch In Night"
constexpr int kTextTorchInNight = 323;
// "Auto"
constexpr int kTextAuto = 324;
// "Manual"
constexpr int kTextManual = 325;
// "Alarm Sensitivity"
constexpr int kTextAlarmSensitivity = 326;
// "Motion Detect"
constexpr int kTextMotionDetect = 327;
// "Sound Detect"
constexpr int kTextSoundDetect = 328;
// "Motion"
constexpr int kTextMotion = 329;
// "Sound"
constexpr int kTextSound = 330;
// "Motion and Sound"
constexpr int kTextMotionAndSound = 331;
// "People"
constexpr int kTextPeople = 332;
// "Motion Alert"
constexpr int kTextMotionAlert = 333;
// "Recording"
constexpr int kTextRecordingSection = 334;
// "Type"
constexpr int kTextType = 335;
// "Resolution"
constexpr int kTextResolution = 336;
// "Default"
constexpr int kTextDefault = 337;
// "Video and bandwidth"
constexpr int kTextVideoAndBandwidth = 338;
// "Level"
constexpr int kTextLevel = 339;
// "Low"
constexpr int kTextLow = 340;
// "Mid"
constexpr int kTextMid = 341;
// "High"
constexpr int kTextHigh = 342;
// "With low video quality, your camera will use about 40GB data per month for continuous cloud recording"
constexpr int kTextLowQualityUsage = 343;
// "With normal video quality, your camera will use about 130GB data per month for continuous cloud recording"
constexpr int kTextNormalQualityUsage = 344;
// "With high video quality, your camera will use about 350GB data per month for continuous cloud recording"
constexpr int kTextHighQualityUsage = 345;
// "Your camera will use about xxx GB data per month for continuous cloud recording"
constexpr int kTextUsageOfXxxGB = 346;
// "Bit Rate"
constexpr int kTextBitRate = 347;
// "Frame Rate"
constexpr int kTextFrameRate = 348;
// "Router mapping"
constexpr int kTextRouterMapping = 349;
// "Public IP address"
constexpr int kTextPublicIPAddress = 350;
// "Public Video Port"
constexpr int kTextPublicVideoPort = 351;
// "UPnP Reset"
constexpr int kTextUpnpReset = 352;
// "Delete this camera"
constexpr int kTextDeleteThisCamera = 353;
// "Are you sure to delete this camera?"
constexpr int kTextSureToDeleteCamera = 354;
// "You cannot edit the current equipment, because you are landing."
constexpr int kTextCannotEditCurrentDevice = 355;
// "More cloud storage"
constexpr int kTextMoreCloudStorage = 363;
// "Update Wifi"
constexpr int kTextUpdateWifi = 364;
// "Update Firmware"
constexpr int kTextUpdateFirmware = 365;
// "Current Firmware: "
constexpr int kTextCurrentFirmware = 366;
// "Latest Firmware: "
constexpr int kTextLatestFirmware = 367;
// "UPDATE FIRMWARE"
constexpr int kTextUpdateFirmwareTitle = 368;
// "Update Now"
constexpr int kTextUpdateNow = 369;
// "Please do not turn off your camera's power, or the camera might \"turn into a brick\"."
constexpr int kTextKeepCameraPowered = 370;
// "Reboot"
constexpr int kTextReboot = 371;
// "Are you sure to reboot your camera? It will take about 60 seconds."
constexpr int kTextSureToRebootCamera = 372;
// "SDCard"
constexpr int kTextSDCard = 373;
// "Are you sure to exit camera mode?"
constexpr int kTextSureToExitCameraMode = 383;
// "Please input CameraName!"
constexpr int kTextInputCameraName = 384;
// "Update Firmware Success"
constexpr int kTextUpdateFirmwareSuccess = 385;
// "Update Firmware Failed"
constexpr int kTextUpdateFirmwareFailed = 386;
// "Free cloud recording allows maximum 720P, 10fps and 128k bitrate"
constexpr int kTextFreeRecordingLimits = 387;
// "Please input Video IP address!"
constexpr int kTextInputVideoIPAddress = 395;
// "Please input Video Port!"
constexpr int kTextInputVideoPort = 396;
// "Please confirm whether the current within the network"
constexpr int kTextConfirmSameNetwork = 397;
// "Upnp setting error"
constexpr int kTextUpnpSettingError = 398;
// "Upnp setting success"
constexpr int kTextUpnpSettingSuccess = 399;
// "ALARM TRIGGER SETUP"
constexpr int kTextAlarmTriggerSetupTitle = 637;
// "SD card couldn't detected!"
constexpr int kTextSDCardNotDetected = 649;

// -------------------------------------------------------------------------
// The camera view and camera mode

// "The camera is off, do you want to turn on now?"
constexpr int kTextCameraOffTurnOn = 377;
// "The device is offline currently."
constexpr int kTextDeviceOffline = 378;
// "The camera is offline currently."
constexpr int kTextCameraOffline = 379;
// "Start to save the playing video to your device's album."
constexpr int kTextSavingVideoToAlbum = 380;
// "The played video has been saved to your device's album."
constexpr int kTextVideoSavedToAlbum = 381;
// "Do you want to stop the video recording now?"
constexpr int kTextStopRecordingNow = 382;
// "Recording stopped: the picture was lost."
constexpr int kTextRecordingStoppedPictureLost = 2610;
// "The disk is full: the recording has stopped. What was recorded goes to your device's album at the next start."
constexpr int kTextDiskFullRecordingStopped = 2600;
// "Camera Connect Timeout"
constexpr int kTextCameraConnectTimeout = 388;
// "Offline"
constexpr int kTextOfflineLabel = 389;
// "Standby"
constexpr int kTextStandby = 390;
// "Expired"
constexpr int kTextExpired = 391;
// "Rec"
constexpr int kTextRec = 392;
// "Idle"
constexpr int kTextIdle = 393;
// "Stopped"
constexpr int kTextStopped = 394;
// "Timelapse"
constexpr int kTextTimelapse = 400;
// "1 minute"
constexpr int kText1Minute = 401;
// "30 seconds"
constexpr int kText30Seconds = 402;
// "10 seconds"
constexpr int kText10Seconds = 403;
// "This video file in SD card has been removed."
constexpr int kTextSDVideoRemoved = 404;
// "No SD card found"
constexpr int kTextNoSDCardFound = 405;
// "No recording"
constexpr int kTextNoRecording = 640;
// "The recording cannot be fetched. Please try again later."
constexpr int kTextRecordingCannotBeFetched = 2380;

// -------------------------------------------------------------------------
// Hub settings and hub mode

// "HUB SETTINGS"
constexpr int kTextHubSettingsTitle = 406;
// "Hub Name"
constexpr int kTextHubName = 407;
// "Siren"
constexpr int kTextSiren = 408;
// "Cameras"
constexpr int kTextCameras = 409;
// "No Camera"
constexpr int kTextNoCamera = 410;
// "Delete"
constexpr int kTextDelete = 411;
// "Hub Name can't be empty"
constexpr int kTextHubNameEmpty = 412;
// "Please delete the associated camera"
constexpr int kTextDeleteAttachedCamera = 413;
// "You can not update the hub settings because the hub is offline!"
constexpr int kTextHubOfflineNoUpdate = 414;
// "Online"
constexpr int kTextOnline = 415;
// "This device"
constexpr int kTextThisDevice = 416;
// "Are you sure to exit hub mode?"
constexpr int kTextSureToExitHubMode = 417;
// "End-to-end encryption cloud camera hub makes your exiting IP camera as an absolute private camera. Add" ...
constexpr int kTextHubMakesCamerasPrivate = 418;

// -------------------------------------------------------------------------
// Z-Wave devices and controllers

// "Cannot connect to Model. Please try again Later!"
constexpr int kTextCannotConnectToModel = 419;
// "Name"
constexpr int kTextName = 420;
// "Hub"
constexpr int kTextHub = 421;
// "Icon"
constexpr int kTextIcon = 422;
// "Configuration"
constexpr int kTextConfiguration = 424;
// "Help"
constexpr int kTextHelp = 425;
// "Remove device if failed"
constexpr int kTextRemoveDeviceIfFailed = 426;
// "The zwave Device"
constexpr int kTextTheZwaveDevice = 427;
// " has been deleted"
constexpr int kTextHasBeenDeleted = 428;
// "Delete failed, please try again."
constexpr int kTextDeleteFailedTryAgain = 429;
// "Name can't be empty"
constexpr int kTextNameEmpty = 430;
// "Your Camera/Z-Wave controller may be offline!"
constexpr int kTextControllerMayBeOffline = 431;
// "Operation is successful!"
constexpr int kTextOperationSuccessful = 433;
// "Do not choose the Configuration!"
constexpr int kTextDoNotChooseConfiguration = 434;
// "The device was removed successfully."
constexpr int kTextDeviceRemoved = 435;
// "Remove device timeout, please try again!"
constexpr int kTextRemoveDeviceTimeout = 436;
// "ZWAVE HUB"
constexpr int kTextZwaveHubTitle = 498;
// "There is no hub that supports zwave."
constexpr int kTextNoZwaveHub = 499;
// "Add Device"
constexpr int kTextAddDevice = 500;
// "Remove Device"
constexpr int kTextRemoveDevice = 501;
// "Update ZWave Network"
constexpr int kTextUpdateZwaveNetwork = 502;
// "Reset Controller"
constexpr int kTextResetController = 503;
// "May need some time, please wait for the loading patiently."
constexpr int kTextLoadingPatientlyOnAdd = 504;
// "Press the bind button to learn in device."
constexpr int kTextPressBindToLearn = 505;
// "The device failed to add, please add it again."
constexpr int kTextDeviceFailedToAdd = 506;
// "Device is being added. Please wait and don't return."
constexpr int kTextDeviceBeingAdded = 507;
// "May need some time, please wait for the loading patiently."
constexpr int kTextLoadingPatientlyOnRemove = 508;
// "Press the bind button to remove device."
constexpr int kTextPressBindToRemove = 509;
// "Device is being removed. Please wait and don't return."
constexpr int kTextDeviceBeingRemoved = 511;
// "The zwave Device"
constexpr int kTextTheZwaveDeviceOnRemove = 512;
// " has been deleted"
constexpr int kTextHasBeenDeletedOnRemove = 513;
// "Update Failed!"
constexpr int kTextUpdateFailed = 514;
// "Update Completed!"
constexpr int kTextUpdateCompleted = 515;
// "The password is invalid!"
constexpr int kTextPasswordInvalid = 516;
// "You cannot delete the current equipment, because you are landing."
constexpr int kTextCannotDeleteCurrentDevice = 518;
// "Add device timeout, please try again!"
constexpr int kTextAddDeviceTimeout = 519;
// "lableTitel cannot be empty"
constexpr int kTextLabelTitleEmpty = 520;
// "lableValue cannot be empty"
constexpr int kTextLabelValueEmpty = 521;
// "The device is working properly and cannot be deleted"
constexpr int kTextDeviceWorksCannotDelete = 522;
// "Help information was not found"
constexpr int kTextHelpNotFound = 523;
// "This configuration cannot be set."
constexpr int kTextConfigurationCannotBeSet = 524;
// "This device has been removed"
constexpr int kTextDeviceHasBeenRemoved = 525;
// "Are you sure to reset the Z-Wave controller? After reset, all of the Z-Wave devices in this hub will be" ...
constexpr int kTextSureToResetController = 643;
// A configuration number out of its range is refused as the start, the
// lowest value, the middle, the highest value and the end joined.
// "Please enter a whole number from "
constexpr int kTextEnterWholeNumberFrom = 2000;
// "Please enter a number from "
constexpr int kTextEnterNumberFrom = 2001;
// " to "
constexpr int kTextEnterNumberTo = 2002;
// "."
constexpr int kTextEnterWholeNumberEnd = 2003;
// "."
constexpr int kTextEnterNumberEnd = 2004;
// A number of a kind with no range to give.
// "Please enter a whole number."
constexpr int kTextEnterWholeNumber = 2005;
// "Please enter a number."
constexpr int kTextEnterNumber = 2008;

// -------------------------------------------------------------------------
// Camera Wi-Fi

// "Wifi AP"
constexpr int kTextWifiAP = 447;
// "Wifi password"
constexpr int kTextWifiPassword = 448;
// "Please input wifi ssid!"
constexpr int kTextInputWifiSsid = 449;
// "Please input Password!"
constexpr int kTextInputPassword = 451;

// -------------------------------------------------------------------------
// Cloud storage plans

// "CLOUD STORAGE"
constexpr int kTextCloudStorageTitle = 452;
// "Please manage this subscription in an iOS device."
constexpr int kTextManageInIOSDevice = 454;
// "Price"
constexpr int kTextPrice = 463;
// "Unsubscribe"
constexpr int kTextUnsubscribe = 464;
// "Are you sure to unsubscribe this storage? It will expired at "
constexpr int kTextSureToUnsubscribe = 465;
// " once unsubscription"
constexpr int kTextOnceUnsubscription = 466;
// "Plan"
constexpr int kTextPlan = 470;
// "Recording Type"
constexpr int kTextRecordingType = 471;
// "Billing cycle"
constexpr int kTextBillingCycle = 475;
// "Total Amount"
constexpr int kTextTotalAmount = 476;
// "Pay Now"
constexpr int kTextPayNow = 477;
// "DETAIL"
constexpr int kTextDetailTitle = 478;
// "Camera"
constexpr int kTextCamera = 479;
// "Renew"
constexpr int kTextRenew = 480;
// "Auto"
constexpr int kTextRenewAuto = 481;
// "Next Billing"
constexpr int kTextNextBilling = 482;
// "Subscription End"
constexpr int kTextSubscriptionEnd = 483;
// "Expired"
constexpr int kTextPlanExpired = 484;
// "Free trial"
constexpr int kTextFreeTrial = 485;
// "/Camera/Month"
constexpr int kTextPerCameraMonth = 487;
// "Are you sure you want to spend "
constexpr int kTextSureToSpend = 488;
// " for the "
constexpr int kTextForThe = 489;
// "4 hours storage space"
constexpr int kText4HoursStorageSpace = 490;
// "24 hours storage space"
constexpr int kText24HoursStorageSpace = 491;
// "72 hours storage space"
constexpr int kText72HoursStorageSpace = 492;
// "10 days storage space"
constexpr int kText10DaysStorageSpace = 493;
// "30 days storage space"
constexpr int kText30DaysStorageSpace = 494;
// "Oauth Failed"
constexpr int kTextOauthFailed = 496;
// "Camera information without modification."
constexpr int kTextCameraInfoUnchanged = 497;
// "Payment success,"
constexpr int kTextPaymentSuccess = 646;
// "The video is expired and removed from our cloud, add more storage time?"
constexpr int kTextVideoExpiredAddStorage = 647;

// -------------------------------------------------------------------------
// Scenes and triggers

// "SCENE LIST"
constexpr int kTextSceneListTitle = 526;
// "Action"
constexpr int kTextAction = 527;
// "Scene has been executed"
constexpr int kTextSceneExecuted = 528;
// "SCENE ADD"
constexpr int kTextSceneAddTitle = 529;
// "SCENE EDIT"
constexpr int kTextSceneEditTitle = 530;
// "Add Success"
constexpr int kTextSceneAddSuccess = 531;
// "Edit Success"
constexpr int kTextSceneEditSuccess = 532;
// "Name"
constexpr int kTextSceneName = 533;
// "No device can be selected"
constexpr int kTextSceneNoDeviceToSelect = 534;
// "Arm Level"
constexpr int kTextArmLevel = 537;
// "Disarm"
constexpr int kTextDisarm = 538;
// "Arm stay"
constexpr int kTextArmStayLevel = 539;
// "Arm away"
constexpr int kTextArmAwayLevel = 540;
// "TRIGGER LIST"
constexpr int kTextTriggerListTitle = 541;
// "TRIGGER ADD"
constexpr int kTextTriggerAddTitle = 542;
// "TRIGGER EDIT"
constexpr int kTextTriggerEditTitle = 543;
// "Add Success"
constexpr int kTextTriggerAddSuccess = 544;
// "Edit Success"
constexpr int kTextTriggerEditSuccess = 545;
// "Name"
constexpr int kTextTriggerName = 546;
// "Activated"
constexpr int kTextActivated = 547;
// "Condition"
constexpr int kTextCondition = 548;
// "No device can be selected"
constexpr int kTextTriggerNoDeviceToSelect = 549;
// "Scene"
constexpr int kTextTriggerScene = 550;
// "No Scene can be selected"
constexpr int kTextNoSceneToSelect = 551;
// "This scene is being used. If you force it to delete, some Trigger will not work properly. Are you sure" ...
constexpr int kTextSceneInUse = 642;

// -------------------------------------------------------------------------
// Accounts, contacts and associated devices

// "USER LIST"
constexpr int kTextUserListTitle = 556;
// "First Name"
constexpr int kTextFirstName = 557;
// "Last Name"
constexpr int kTextLastName = 558;
// "Phone"
constexpr int kTextPhone = 559;
// "Mobile"
constexpr int kTextMobile = 560;
// "Email"
constexpr int kTextAccountEmail = 561;
// "Active"
constexpr int kTextActive = 562;
// "Reset"
constexpr int kTextResetButton = 563;
// "ADD CONTACT"
constexpr int kTextAddContactTitle = 564;
// "EDIT CONTACT"
constexpr int kTextEditContactTitle = 565;
// "EDIT ACCOUNT"
constexpr int kTextEditAccountTitle = 566;
// "UPDATE/SET PASSWORD"
constexpr int kTextUpdatePasswordTitle = 567;
// "Old password"
constexpr int kTextOldPassword = 568;
// "New password"
constexpr int kTextNewPassword = 569;
// "Confirm password"
constexpr int kTextConfirmPassword = 570;
// "ASSOCIATED DEVICES"
constexpr int kTextAssociatedDevicesTitle = 571;
// "Associated Devices"
constexpr int kTextAssociatedDevices = 572;
// "Authorization Code"
constexpr int kTextAuthorizationCode = 573;
// "Security Code"
constexpr int kTextSecurityCode = 574;
// "Auth Code"
constexpr int kTextAuthCodeRow = 575;
// "Please input password"
constexpr int kTextPleaseInputPassword = 576;
// "Delete this contact"
constexpr int kTextDeleteContact = 577;
// "Are you sure to delete this contact?"
constexpr int kTextSureToDeleteContact = 578;
// "Email Address is invalid!"
constexpr int kTextEmailAddressInvalid = 579;
// "Username must be alpha-numeric and between 1 and 16 characters!"
constexpr int kTextUsernameRule = 580;
// "Password must be at least 7 characters, contain at least one letter and one number character."
constexpr int kTextPasswordRuleAccount = 581;
// "The old password is invalid!"
constexpr int kTextOldPasswordInvalid = 582;
// "The New Passwrd is different with Confirm Password"
constexpr int kTextNewPasswordNotConfirmed = 583;
// "The new password cann't be same as old password."
constexpr int kTextNewPasswordSameAsOld = 584;
// "Add user success"
constexpr int kTextAddUserSuccess = 585;
// "App already installed"
constexpr int kTextAppAlreadyInstalled = 586;
// "No Device"
constexpr int kTextNoDevice = 587;
// "Local not saved authorization code"
constexpr int kTextCodeNotSavedLocally = 635;
// "Security code already update"
constexpr int kTextSecurityCodeUpdated = 636;

// -------------------------------------------------------------------------
// Settings

// "SETTINGS"
constexpr int kTextSettingsTitle = 588;
// "Timezone"
constexpr int kTextTimezone = 589;
// "Select Language"
constexpr int kTextSelectLanguage = 596;
// "English"
constexpr int kTextEnglish = 597;
// "Japanese"
constexpr int kTextJapanese = 598;
// "Chinese"
constexpr int kTextChinese = 599;
// "Server Region"
constexpr int kTextServerRegion = 600;
// "Are you sure to change your server region? Your service could be interrupted in several minutes!"
constexpr int kTextSureToChangeRegion = 601;
// "China"
constexpr int kTextChina = 602;
// "US"
constexpr int kTextUS = 603;
// "Australia"
constexpr int kTextAustralia = 604;
// "Japan"
constexpr int kTextJapan = 605;
// "There is a app new version, do you want to update now?"
constexpr int kTextNewVersionUpdateNow = 648;

// -------------------------------------------------------------------------
// Messages many screens show

// "Cannot connect to server. Please try again Later!"
constexpr int kTextCannotConnect = 611;
// "LOADING"
constexpr int kTextLoadingCaps = 615;
// "Oops! Something went wrong. Try again!"
constexpr int kTextSomethingWentWrong = 616;
// "Are you sure to exit the app?"
constexpr int kTextSureToExitApp = 641;

// -------------------------------------------------------------------------
// Notifications

// "NOTIFICATIONS"
constexpr int kTextNotificationsTitle = 619;
// "Notifications"
constexpr int kTextNotifications = 620;
// "When armed away, all of the devices will send notification\nWhen armed stay, all of the Interior devices" ...
constexpr int kTextNotificationRules = 621;
// "Minimum interval (Mins):"
constexpr int kTextMinimumInterval = 622;
// "By System Arm Status"
constexpr int kTextBySystemArmStatus = 623;
// "All the time"
constexpr int kTextAllTheTime = 624;
// "When"
constexpr int kTextWhen = 625;
// "Push"
constexpr int kTextPush = 626;
// "Motion Detected"
constexpr int kTextMotionDetected = 627;
// "Sound Detected"
constexpr int kTextSoundDetected = 628;
// "Sensor Status Changed"
constexpr int kTextSensorStatusChanged = 629;
// "Device Status Changed"
constexpr int kTextDeviceStatusChanged = 630;
// "Arm Status Changed"
constexpr int kTextArmStatusChanged = 631;
// "Email"
constexpr int kTextEmailChannel = 632;
