# Sourced: the ports of the scripts' runs on 127.0.0.1, stated once (the tests pick free ports themselves).
# run.sh serves on fixed ports, so a user can reach them; the environment overrides each. Its box listens on
# QV590_BOX_PORT when set, else on the box's own default (45900, virtual_box/protocol/limits_and_port.h).
export QV590_PAGE_PORT=${QV590_PAGE_PORT:-45901}  # the example screen-pop page
export QV590_MQTT_PORT=${QV590_MQTT_PORT:-45902}  # the MQTT broker
export QV590_BOARD_PORT=${QV590_BOARD_PORT:-45903}  # the office board's WebSockets relay to that broker

# Prints a port nothing listens on: the screenshots and measurements run their box there, beside a run.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
