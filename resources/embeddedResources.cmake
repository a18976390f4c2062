# The files compiled into the module, in the order of its resource table. A resource is named
# after its file ('.' becomes '_'; a second file of the same name gets "2" appended) and is found
# by that name or by its file name (source/kxJucePlugin/embeddedResources.h).
#
# Add files in table order: the parameter descriptions first, then the "Device" skin
# (kxFrontPanel.json with its textures and font), then the "Editor" skin (kxDefault.json with
# its). A file generated at build time is listed by its path in the build tree; put the target
# that generates it into ORVEK_EMBEDDED_RESOURCE_TARGETS.
set(ORVEK_SKIN_ART_DIR "${CMAKE_BINARY_DIR}/resources/skinArt")
set(art "${ORVEK_SKIN_ART_DIR}")
set(ORVEK_EMBEDDED_RESOURCES
  "${CMAKE_SOURCE_DIR}/resources/parameterDescriptions_kx.json"
  # "Device"
  "${art}/alphadial.png" "${art}/bakedBG.png" "${art}/button.png" "${art}/Digital.ttf" "${art}/encoder.png" "${art}/led.png"
  "${CMAKE_SOURCE_DIR}/resources/kxFrontPanel.json"
  # "Editor"
  "${art}/button.png" "${art}/Digital.ttf" "${art}/encoder_ranged.png" "${art}/encoder_ranged_red.png"
  "${art}/fx1Chorus.png" "${art}/fx1FiveFX.png" "${art}/fx1Flanger.png" "${art}/fx1Overdrive.png" "${art}/fx1Phaser.png"
  "${art}/fx1Vocoder.png" "${art}/fx251Delay.png" "${art}/fx2Delay.png" "${art}/fx2DelayClocked.png"
  "${art}/fx2DelayNotClocked.png" "${art}/fx2Reverb.png" "${art}/led.png"
  "${art}/ledcircle_11.png" "${art}/ledcircle_5.png" "${art}/ledcircle_6.png" "${art}/ledcircle_7.png" "${art}/ledcircle_9.png"
  "${art}/kxDefaultBG.png" "${art}/pageDrum.png" "${art}/pageFilters.png" "${art}/pageFx.png" "${art}/pageLfo.png"
  "${art}/pageMulti.png" "${art}/pageOsc.png" "${art}/pagePatchBrowser.png" "${art}/toggleWithLED.png"
  "${CMAKE_SOURCE_DIR}/resources/kxDefault.json"
)
set(ORVEK_EMBEDDED_RESOURCE_TARGETS kxSkinArtFiles)
