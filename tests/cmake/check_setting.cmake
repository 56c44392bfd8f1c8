include("${MODULE_DIR}/ValidateSetting.cmake")
velmora_validate_setting(setting "${VALUE}" "${KIND}")
