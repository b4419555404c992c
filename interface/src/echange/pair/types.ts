// The part of the WebRTC interfaces the direct exchange uses. A browser's own RTCPeerConnection and
// the host's connection (connexion-hote.ts) both provide it.

export interface EvenementCanal extends Event {
  readonly channel: CanalPair;
}

export interface CanalPair extends EventTarget {
  readonly label: string;
  readonly ordered: boolean;
  readonly readyState: RTCDataChannelState;
  readonly bufferedAmount: number;
  bufferedAmountLowThreshold: number;
  onopen: ((ev: Event) => unknown) | null;
  onclose: ((ev: Event) => unknown) | null;
  onmessage: ((ev: MessageEvent) => unknown) | null;
  onbufferedamountlow: ((ev: Event) => unknown) | null;
  send(donnees: string): void;
  close(): void;
}

export interface ConfigurationPair {
  iceServers?: { urls: string | string[] }[];
  iceTransportPolicy?: RTCIceTransportPolicy;
}

export interface ConnexionPair extends EventTarget {
  readonly localDescription: RTCSessionDescriptionInit | null;
  readonly iceGatheringState: RTCIceGatheringState;
  readonly connectionState: RTCPeerConnectionState;
  onicegatheringstatechange: ((ev: Event) => unknown) | null;
  onconnectionstatechange: ((ev: Event) => unknown) | null;
  ondatachannel: ((ev: EvenementCanal) => unknown) | null;
  createDataChannel(etiquette: string, options?: { ordered?: boolean }): CanalPair;
  createOffer(): Promise<RTCSessionDescriptionInit>;
  createAnswer(): Promise<RTCSessionDescriptionInit>;
  setLocalDescription(description?: RTCSessionDescriptionInit): Promise<void>;
  setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void>;
  close(): void;
}
