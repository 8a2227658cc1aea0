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
  StoredScheduleE2ETest)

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
  HubModeProgramE2ETest.TheComputerRelaysAndRecordsItsLanCameraMinimisedOrNot 134
  ProfileProgramE2ETest.ADeleteWhileALostContactEditIsCheckedIsRefusedAndHomeTakesItsPlace 134
  StoredScheduleE2ETest.ASecondDeleteWhileTheFirstIsCheckedIsRefusedAndTheListTakesItsPlace 131
  OwnCameraTest.* 111
  VideoPlayViewGLTest.* 105
  ServerSilenceProgramE2ETest.CameraModeSignsInAgainAfterMinutesOfSilence 96
  ServerSilenceProgramE2ETest.HubModeSignsInAgainAfterMinutesOfSilence 94
  ServerSilenceProgramE2ETest.TheViewerSignsInAgainAfterMinutesOfSilence 94
  ProfilePagesInputGLTest.* 87
  ZWaveControllersInputGLTest.* 80
  ScenesGLTest.* 60
  SchedulesScreensInputGLTest.* 57
  VideoPlayViewHistoryE2ETest.RecordingsFromTheHubsStorePlayWholeWhateverTheLengthsOfTheirReplies 53
  ReloginRefusedProgramE2ETest.ThreeRefusalsInARowOpenTheReloginPageAndTheFourthTrySignsIn 50
  ReloginRefusedProgramE2ETest.AServerThatRefusesAndClosesIsAskedAsTheWaitsAllowAndThePageOpensAtTheThird 50
  UpdateCameraInfoLostAnswerInputGLTest.* 49
  CameraFtpE2ETest.UploadsSentWithoutWaitingForThe125AreStoredWhole 47
  SignInScreensE2E.SocialSignInNeverWaitsForEver 43
  CameraSettingViewInputGLTest.* 42
  VideoPlayViewSilenceE2ETest.TheGaragesRelayedLiveViewPlaysAgainOnceTheServerAnswersAfterASilence 40
  FtpServerE2ETest.EagerUploadsReachTheOwnerWholeAndOnlyStoredOnesGet226 37
  FtpOwnCamerasE2ETest.TheAccountsCamerasLogInWhileStrangersHaveSpentTheBudget 37
  VideoPlayViewRelayE2ETest.AStreamStartNeverAnsweredEndsWithCameraConnectTimeout 36
  VideoPlayViewRelayE2ETest.AVideoSignInNeverAnsweredEndsWithCameraConnectTimeout 36
  ChangeModeInputGLTest.* 36
  ZWaveDeviceDatabaseTest.* 35
  LoadingLayerInputTest.* 29
  CameraMainGLTest.* 27
  SearchListViewGLTest.* 25
  FontFreeTypeTest.* 25
  ZWaveDevicePanelsGLTest.* 24
  VideoPlayViewLandscapeGLTest.* 22
  SecurityScreensInputGLTest.* 21
  VideoPlayerGLTest.* 19)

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
