# Read by ctest with the tests of a build (cmake/TessSuiteTests.cmake and
# the last of the folder's TEST_INCLUDE_FILES): how much of the processor
# each test asks for. ./test hands ctest three shares for each test it runs
# at once (ctest's -j), and a test takes three (ctest's PROCESSORS), except
# the suites below, which take one: their tests spend their time waiting (on
# a protocol's paced polls and real-time pauses, on peers that answer late on
# purpose), less than a third of it on the processor. Beside the others
# they fill the time those leave idle instead of holding a test's place; at
# two shares they still held it where they came together (on two cores,
# eight waiting end-to-end tests at once left a third of the processor idle).
set(TESS_WAITING_SUITES
  FtpServerE2ETest FtpOwnCamerasE2ETest OwnCameraTest CameraFtpE2ETest
  LinuxNetConnectE2E OnvifDiscovery StorageFramesRoutedE2E CloudRecorderE2ETest
  VideoPlayViewOwnAddressE2ETest LocalVideoServerTest LinuxNetMgrE2E HubStoreE2ETest
  SocketReactorTest HubContralE2ETest ZWaveControllerHubE2ETest ProfileCommandsE2ETest
  FakeBackendLiveE2E RelayClientE2ETest ZWaveHubValuesE2ETest ZWaveFakeHubE2ETest
  UPnPPortMap ServerSilenceProgramE2ETest VideoPlayViewSilenceE2ETest
  HubModeProgramE2ETest ReloginRefusedProgramE2ETest HttpClientE2ETest HubServiceFakeBackendE2E
  RelayToTestViewerE2E EventManageE2ETest ZWaveHubConfigE2ETest KeepAliveE2E UpdateCameraInfoUpnp
  CameraFtpHandoverE2ETest FakeBackendProgramE2E AlertsFakeBackendE2ETest ZWaveLockHubE2ETest
  ConsoleE2ETest LinuxTcpClient2Test VideoPlayViewTeardownE2ETest AccountDataE2E
  LinuxNetConnectTest HubContralOwnCameraTest RecordingListViewE2E CloudCacheTest
  StoredScheduleE2ETest CameraSettingsLostSaveE2ETest ReloginUnansweredProgramE2ETest)

# The suites whose tests spend about half their time waiting (from two
# fifths to three fifths of it on the processor: most are programs against
# the fake back end, which wait on the back end and on the program's own
# paced steps between what they draw) take two shares: three of them hold
# two busy tests' place.
set(TESS_HALF_BUSY_SUITES
  SignInScreensE2E BindingTVBoxE2ETest P2PRendezvousE2E VideoPlayViewFullDiskE2ETest
  VideoPlayViewLiveE2ETest SignUpAfterRestartProgramE2ETest OnvifE2E UpdateCameraInfoProgramE2ETest
  CloudStorageE2ETest SecurityProgramE2ETest ApplicationRunGLTest NetCameraEventsV3E2ETest
  ServerRestartProgramE2ETest ZWaveDeviceProgramE2ETest KeptRecordingProgramE2ETest ScenesProgramE2ETest
  EditHubViewProgramE2ETest DefaultAccountProgramE2ETest CameraSettingsDeviceE2ETest
  ZWaveAddDeviceSettingProgramE2ETest EndSignalProgramE2ETest AlertsProgramE2ETest
  UpdateCameraInfoEditE2ETest ZWaveDeviceSettingsProgramE2ETest ProfileProgramE2ETest)

# The longest tests and their seconds in a whole run on two cores. ctest
# starts the test of the highest COST first, and a fresh build has no times
# measured yet (after a run ctest orders by the times it measured): these
# start before all others, longest first, so that none of them starts late
# and ends the run alone while the other cores wait.
set(TESS_LONG_TEST_SECONDS
  CameraSettingsLostSaveE2ETest.ADonePressedAfterALostSaveIsReadBackFirstAndReachesTheCameraOnce 250
  HubModeProgramE2ETest.TheComputerRelaysAndRecordsItsLanCameraMinimisedOrNot 141
  ProfileProgramE2ETest.ADeleteWhileALostContactEditIsCheckedIsRefusedAndHomeTakesItsPlace 136
  StoredScheduleE2ETest.ASecondDeleteWhileTheFirstIsCheckedIsRefusedAndTheListTakesItsPlace 134
  OwnCameraTest.* 108
  ServerSilenceProgramE2ETest.CameraModeSignsInAgainAfterMinutesOfSilence 101
  ServerSilenceProgramE2ETest.HubModeSignsInAgainAfterMinutesOfSilence 100
  ServerSilenceProgramE2ETest.TheViewerSignsInAgainAfterMinutesOfSilence 94
  ReloginUnansweredProgramE2ETest.TheThirdOpensTheReloginPageWhoseTryAgainHoldsTheRelogins 62
  SignInScreensE2E.SocialSignInNeverWaitsForEver 56
  ReloginRefusedProgramE2ETest.ThreeRefusalsInARowOpenTheReloginPageAndTheFourthTrySignsIn 51
  CameraFtpE2ETest.UploadsSentWithoutWaitingForThe125AreStoredWhole 49
  VideoPlayViewHistoryE2ETest.RecordingsFromTheHubsStorePlayWholeWhateverTheLengthsOfTheirReplies 48
  ReloginRefusedProgramE2ETest.AServerThatRefusesAndClosesIsAskedAsTheWaitsAllowAndThePageOpensAtTheThird 47
  ScenesGLTest.* 45
  ReloginRefusedProgramE2ETest.TwoServersNamingEachOtherLeaveTheReloginPageAtTryAgainWithinThirtySeconds 43
  FtpOwnCamerasE2ETest.TheAccountsCamerasLogInWhileStrangersHaveSpentTheBudget 44
  VideoPlayViewSilenceE2ETest.TheGaragesRelayedLiveViewPlaysAgainOnceTheServerAnswersAfterASilence 42
  FtpServerE2ETest.EagerUploadsReachTheOwnerWholeAndOnlyStoredOnesGet226 40
  VideoPlayViewRelayE2ETest.AVideoSignInNeverAnsweredEndsWithCameraConnectTimeout 36
  VideoPlayViewRelayE2ETest.AStreamStartNeverAnsweredEndsWithCameraConnectTimeout 35
  FtpOwnCamerasE2ETest.AGuesserNeverTakesTheCheckOfAnAddressThatHasNotFailed 32
  CameraSettingViewInputGLTest.* 26
  ZWaveTilesGLTest.* 28
  VideoPlayViewGLTest.* 28
  CameraSettingsDeviceE2ETest.ACameraOfAHubIsRemovedBy113AndOneOnItsOwnBy33 28
  FtpOwnCamerasE2ETest.CamerasLoggingInByTurnsWriteTheSettingsOnlyForANewAddress 28
  VideoPlayViewLiveE2ETest.SwipeZoomTalkRecordAndLeaveWhileTalking 27
  VideoPlayViewRelayE2ETest.AClickOnTheFailedStreamsPictureTriesAgain 26
  CameraModeSchedulesE2ETest.TheDevicesOwnSchedulesAreAddedChangedAndDeleted 26
  VideoPlayViewRelayE2ETest.DuringAnOutageThePageWaitsVisiblyAndSaysTheRecordingEnded 25
  ScenesProgramE2ETest.AUsedSceneDeletedWhileTheBackEndStallsIsDeletedOnceAndShownGoneOnceSignedInAgain 25
  ProfileProgramE2ETest.ANewPasswordWhoseAnswerWentWithTheConnectionIsSettledOnceSignedInAgain 25
  ScenesProgramE2ETest.ASceneSavedWhileTheBackEndStallsIsMadeOnceAndFoundOnceSignedInAgain 25
  VideoPlayViewRelayE2ETest.AfterTheBackEndWasStoppedTheRelayedStreamIsAskedForAgainAndPlays 24
  CloudStorageLostAnswerInputGLTest.* 24
  SecurityProgramE2ETest.DelaysSavedWhileTheBackEndStallsAreKeptOnceAndReadAsHeld 24
  CameraModeProgramE2ETest.TheComputerRunsAsTheAccountsCameraMinimisedOrNot 24
  SchedulesE2ETest.ANewScheduleWhoseAnswerWentWithTheConnectionIsListedOnceSignedInAgain 24
  DefaultAccountProgramE2ETest.TheTimelinePlaysARecordingAndTheEventsPageListsTodayAndYesterday 24
  FtpOwnCamerasE2ETest.AStrangerIsStillCheckedAtALowRate 24
  CameraSettingsE2ETest.ADoneWhoseFirstStepWentWithTheConnectionSaysSoAtOnceAndSavesWhenTriedAgain 24
  ProfileProgramE2ETest.AContactEditWhoseAnswerWentWithTheConnectionIsFoundStoredOnceSignedInAgain 24
  ZWaveDeviceDatabaseTest.* 24
  ReloginRefusedProgramE2ETest.ARefusedReloginIsTriedAgainAndTheCamerasPlay 23
  ProfileProgramE2ETest.AUserAddedWhoseAnswerWentWithTheConnectionIsFoundWithItsCodeOnceSignedInAgain 23
  FtpServerE2ETest.FailedLoginsAreCountedPerAddressAndForAllAddresses 23
  UpdateCameraInfoEditE2ETest.APlanPickBindsItAndPageTwoShowsTheFtpValuesAndOpensTheCamerasPage 22
  ProfileProgramE2ETest.AUserListAskedWhileTheBackEndStallsIsListedOnceSignedInAgain 22
  EventListE2ETest.BrowsesTheDaysEventsFromTheSideMenu 22
  ZWaveDeviceProgramE2ETest.EveryControlSetsTheHubsValueAndThePushRedrawsIt 22
  KeptRecordingProgramE2ETest.ARecordingAKillCutShortIsInTheAlbumAfterTheNextStartAndTheUserIsToldOnce 21
  CloudStorageInputGLTest.* 21
  ZWaveDeviceProgramE2ETest.TheHistoryPagesThroughTheDayStepsBackAndPlaysARecording 21
  SecurityProgramE2ETest.NewDelaysAndANewPinHoldAfterARestart 21
  LinuxNetConnectE2E.VideoSentFromSeveralThreadsWhileTheConnectionIsDroppedArrivesWhole 21
  SignInScreensE2E.AServerThatNamesItselfIsAskedAsRefusalsAreAndThePageEndsAtTryAgain 21
  VideoPlayViewHistoryE2ETest.TimelineTapScrubTimelapseAndRecordFromHistory 20
  FtpOwnCamerasE2ETest.AddressesThatLoggedInAreKnownToTheNextReceiver 20
  VideoPlayViewOwnAddressE2ETest.APorchThatStallsMidStreamTimesOutAfterTenSeconds 20
  UpdateCameraInfoInputGLTest.* 20
  FtpServerE2ETest.ACameraAtANewAddressSignsInWhileGuessersChangeAddresses 20
  ScenesProgramE2ETest.ATriggerIsBuiltEditedAndDeletedFromItsList 20
  AlertsProgramE2ETest.AnAlarmSoundsWhileMinimisedAndOutlastsTheReloginOfTheReturn 20
  SchedulesE2ETest.AScheduleIsAddedChangedAndDeletedFromTheCamerasSettings 20
  SecurityProgramE2ETest.ArmsStayAndAwayRunsTheDelaysAndDisarmsThroughEachQuestion 20
  CameraMainGLTest.* 19)

# The share of the test <name> ("Suite.Test", "Suite.*" or "Suite.*@program"),
# and for the long tests above their place in the order.
function(tess_test_weight name)
  string(REGEX REPLACE "\\..*$" "" suite "${name}")
  list(FIND TESS_WAITING_SUITES "${suite}" waiting)
  list(FIND TESS_HALF_BUSY_SUITES "${suite}" halfBusy)
  if(NOT waiting EQUAL -1)
    set_tests_properties("${name}" PROPERTIES PROCESSORS 1)
  elseif(NOT halfBusy EQUAL -1)
    set_tests_properties("${name}" PROPERTIES PROCESSORS 2)
  else()
    set_tests_properties("${name}" PROPERTIES PROCESSORS 3)
  endif()
  list(FIND TESS_LONG_TEST_SECONDS "${name}" at)
  if(NOT at EQUAL -1)
    math(EXPR at "${at} + 1")
    list(GET TESS_LONG_TEST_SECONDS ${at} seconds)
    # Above every COST given by kind (cmake/TessAreas.cmake).
    math(EXPR cost "100 + ${seconds}")
    set_tests_properties("${name}" PROPERTIES COST ${cost})
  endif()
endfunction()
