# Read by ctest with the tests of a build (cmake/TessSuiteTests.cmake and
# the last of the folder's TEST_INCLUDE_FILES): how much of the processor
# each test asks for. ./test hands ctest two shares for each test it runs at
# once (ctest's -j), and a test takes two (ctest's PROCESSORS), except the
# suites below, which take one: their tests spend their time waiting (on a
# protocol's paced polls and real-time pauses, on peers that answer late on
# purpose), less than a third of it on the processor. Beside the others
# they fill the time those leave idle instead of holding a test's place.
set(TESS_WAITING_SUITES
  FtpServerE2ETest FtpOwnCamerasE2ETest OwnCameraTest CameraFtpE2ETest
  LinuxNetConnectE2E OnvifDiscovery StorageFramesRoutedE2E CloudRecorderE2ETest
  VideoPlayViewOwnAddressE2ETest LocalVideoServerTest LinuxNetMgrE2E HubStoreE2ETest
  SocketReactorTest HubContralE2ETest ZWaveControllerHubE2ETest ProfileCommandsE2ETest
  FakeBackendLiveE2E RelayClientE2ETest ZWaveHubValuesE2ETest ZWaveFakeHubE2ETest
  UPnPPortMap ServerSilenceProgramE2ETest VideoPlayViewSilenceE2ETest)

# The share of the test <name> ("Suite.Test", "Suite.*" or "Suite.*@program").
function(tess_test_weight name)
  string(REGEX REPLACE "\\..*$" "" suite "${name}")
  list(FIND TESS_WAITING_SUITES "${suite}" at)
  if(at EQUAL -1)
    set_tests_properties("${name}" PROPERTIES PROCESSORS 2)
  else()
    set_tests_properties("${name}" PROPERTIES PROCESSORS 1)
  endif()
endfunction()
